#pragma once

namespace engine {

// A member that copies leave behind: the copy starts from a fresh T. It lets a component keep
// its implicit copy constructor (what Instantiate uses) while caches and what is running at the
// moment (a sounding voice, a built mesh) stay with the original. T needs a default constructor.
template <class T>
struct Uncopied {
  T value{};
  Uncopied() = default;
  Uncopied(const Uncopied&) {}
  Uncopied& operator=(const Uncopied&) { return *this; }
  T* operator->() { return &value; }
  const T* operator->() const { return &value; }
};

}  // namespace engine
