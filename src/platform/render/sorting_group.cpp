/*
 * Translates between the group's stored layer id and the layer's name; the id is the only thing
 * kept.
 */
#include "platform/render/sorting_group.h"

#include "platform/render/sorting_layer_lookup.h"
#include "platform/render/sorting_layers.h"

namespace engine {

const std::string& SortingGroup::sortingLayerName() const {
  return SortingLayers::NameOf(sortingLayerID);
}

void SortingGroup::SetSortingLayerName(const std::string& name) {
  sortingLayerID = SortingLayerIdOrDefault(name);
}

}  // namespace engine
