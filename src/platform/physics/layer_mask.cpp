/*
 * Keeps one process-wide table of layer names and turns names into layer numbers and bit masks.
 * Lookups scan the table in order, and Register is the one way to fill a free layer after the
 * built-in names are set.
 */
#include "platform/physics/layer_mask.h"

#include <array>

#include "platform/core/debug.h"

namespace engine {

namespace {
constexpr int kLayers = 32;

// Built on the first call, so the table is ready even for a caller that runs during static
// initialisation.
std::array<std::string, kLayers>& Names() {
  static std::array<std::string, kLayers> names = [] {
    std::array<std::string, kLayers> n;
    n[0] = "Default";
    n[2] = "Ignore Raycast";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this, an empty name would match the first unnamed layer.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayers; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayers) return "";
  return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer >= 0) {
      // One bit per layer: "Default" and "UI" give 1 | 32 = 33. The shift is unsigned so that
      // layer 31 is well defined.
      mask |= 1u << layer;
    } else {
      Debug::LogWarningOnce("[physics.layer-unknown] " + std::string(n),
                            "[physics.layer-unknown] no layer is named \"" + std::string(n) +
                                "\"; it adds nothing to the mask");
    }
  }
  return static_cast<int>(mask);
}

bool LayerMask::Register(int layer, const std::string& name) {
  if (layer < 0 || layer >= kLayers || name.empty()) {
    Debug::LogError("[physics.layer-taken] cannot name layer " + std::to_string(layer) + " \"" +
                    name + "\": layers are 0..31 and need a name");
    return false;
  }
  auto& names = Names();
  if (names[layer] == name) return true;
  int other = NameToLayer(name);
  // The same pair has already returned true, so a name on either side is a conflict: (5, "Menu")
  // and (8, "UI") are both refused.
  if (!names[layer].empty() || other >= 0) {
    Debug::LogError("[physics.layer-taken] cannot name layer " + std::to_string(layer) + " \"" +
                    name + "\": " +
                    (other >= 0 ? "the name belongs to layer " + std::to_string(other)
                                : "the layer is named \"" + names[layer] + "\""));
    return false;
  }
  names[layer] = name;
  return true;
}

}  // namespace engine
