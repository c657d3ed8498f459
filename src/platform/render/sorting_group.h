#pragma once

#include <string>

#include "platform/core/component.h"

namespace engine {

// Sorts every world renderer below this object (and on it) as one unit: the group's layer and
// order replace theirs among the other world renderers, and the group's own position gives the
// distance; inside the group the renderers keep their own layer, order and distance. Only the
// outermost group of a renderer counts.
class SortingGroup : public Cloneable<SortingGroup> {
 public:
  int sortingLayerID = 0;
  int sortingOrder = 0;

  const std::string& sortingLayerName() const;
  void SetSortingLayerName(const std::string& name);
};

}  // namespace engine
