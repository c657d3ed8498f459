#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Named layers 0..31; a GameObject's `layer` picks one and masks are bit sets of layers.
// Built in: 0 "Default", 2 "Ignore Raycast", 5 "UI"; a game registers its own layers at start-up.
// The names are one table for the process, shared by every Engine.
class LayerMask {
 public:
  // -1 for a name that is not registered.
  static int NameToLayer(std::string_view name);
  // "" for a layer out of range or without a name.
  static std::string LayerToName(int layer);

  // Names that are not registered add nothing and are reported once each
  // ("[physics.layer-unknown]"), so a typo does not silently widen or empty a query.
  static int GetMask(std::initializer_list<std::string_view> names);
  template <class... Names>
  static int GetMask(const Names&... names) {
    return GetMask({std::string_view(names)...});
  }

  // Names a layer. Registering the same pair again is fine; a layer out of range, a layer that
  // already has another name, or a name already used by another layer is refused
  // ("[physics.layer-taken]") and answers false.
  static bool Register(int layer, const std::string& name);
};

}  // namespace engine
