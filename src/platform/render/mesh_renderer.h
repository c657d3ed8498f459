#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/uncopied.h"
#include "platform/render/material.h"

namespace engine {

// Draws the MeshFilter's mesh on the same object: submesh i with materials[i] (submeshes without
// a material are skipped). World renderers are ordered by sorting layer, then sortingOrder, then
// distance from the camera (far first); a SortingGroup above overrides the first two.
class MeshRenderer : public Cloneable<MeshRenderer> {
 public:
  // A copy shares the materials, the instance of slot 0 included, and makes its own instance
  // again on its first material() call.

  std::vector<MaterialPtr> materials;
  int sortingLayerID = 0;
  int sortingOrder = 0;

  // Slot 0 as it is, shared with every renderer that uses it (null when there is none).
  MaterialPtr sharedMaterial() const;
  // Replaces slot 0; a later material() copies the new one.
  void SetSharedMaterial(MaterialPtr m);
  // This renderer's own copy of slot 0, made on the first call; changes to it touch no other
  // renderer. Creates a default material when the slot is empty.
  MaterialPtr material();

  const std::string& sortingLayerName() const;
  // Unknown names fall back to "Default" with a warning, as a misspelt layer would.
  void SetSortingLayerName(const std::string& name);

 private:
  Uncopied<bool> ownsSlot0_;
};

}  // namespace engine
