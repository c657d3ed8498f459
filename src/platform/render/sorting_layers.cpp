#include "platform/render/sorting_layers.h"

namespace engine {

namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

int SortingLayers::Register(const std::string& name) {
  int id = IdOf(name);
  if (id >= 0) return id;
  Names().push_back(name);
  return static_cast<int>(Names().size()) - 1;
}

int SortingLayers::IdOf(const std::string& name) {
  auto& n = Names();
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& SortingLayers::NameOf(int id) {
  static const std::string none;
  auto& n = Names();
  return (id >= 0 && id < static_cast<int>(n.size())) ? n[id] : none;
}

int SortingLayers::Order(int id) { return id; }

}  // namespace engine
