#include "platform/render/sorting_layer_lookup.h"

#include <set>

#include "platform/core/debug.h"
#include "platform/render/sorting_layers.h"

namespace engine {

int SortingLayerIdOrDefault(const std::string& name) {
  int id = SortingLayers::IdOf(name);
  if (id >= 0) return id;
  static std::set<std::string> reported;
  if (reported.insert(name).second)
    Debug::LogWarning("[render.sorting-layer-unknown] no sorting layer \"" + name +
                      "\"; using Default");
  return 0;
}

}  // namespace engine
