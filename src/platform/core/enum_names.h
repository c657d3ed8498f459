#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace engine {

// The names of an enumeration whose values run 0, 1, ... in order, and the answer for any other
// value (a number cast from a file or the command line). The table lists each value beside its
// name, so an entry out of place does not compile.
template <class E, std::size_t N>
class EnumNames {
 public:
  consteval EnumNames(const std::pair<E, const char*> (&entries)[N], const char* otherwise)
      : otherwise_(otherwise) {
    for (std::size_t i = 0; i < N; ++i) {
      if (static_cast<std::size_t>(entries[i].first) != i) throw "enum names out of order";
      names_[i] = entries[i].second;
    }
  }

  constexpr const char* operator()(E value) const {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names_[i] : otherwise_;
  }
  static constexpr std::size_t size() { return N; }

 private:
  std::array<const char*, N> names_{};
  const char* otherwise_;
};

// MakeEnumNames<HttpError>({{HttpError::None, "none"}, ...}, "unknown").
template <class E, std::size_t N>
consteval EnumNames<E, N> MakeEnumNames(const std::pair<E, const char*> (&entries)[N],
                                        const char* otherwise) {
  return EnumNames<E, N>(entries, otherwise);
}

}  // namespace engine
