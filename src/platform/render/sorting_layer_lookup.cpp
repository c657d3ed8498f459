/*
 * Turns a layer name into an id, falling back to 0 with a warning, and never registers the name it
 * is given.
 */
#include "platform/render/sorting_layer_lookup.h"

#include "platform/core/debug.h"
#include "platform/render/sorting_layers.h"

namespace engine {

int SortingLayerIdOrDefault(const std::string& name) {
  int id = SortingLayers::IdOf(name);
  if (id >= 0) return id;
  Debug::LogWarningOnce(
      "[render.sorting-layer-unknown] " + name,
      "[render.sorting-layer-unknown] no sorting layer \"" + name + "\"; using Default");
  return 0;
}

}  // namespace engine
