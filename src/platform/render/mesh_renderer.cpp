/*
 * Keeps slot 0 of a renderer's materials either shared or privately copied, with ownsSlot0_
 * recording which, and translates sorting layer names to ids and back.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/sorting_layer_lookup.h"
#include "platform/render/sorting_layers.h"

namespace engine {

MaterialPtr MeshRenderer::sharedMaterial() const {
  return materials.empty() ? nullptr : materials[0];
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials[0] = std::move(m);
  ownsSlot0_.value = false;
}

MaterialPtr MeshRenderer::material() {
  if (materials.empty()) materials.push_back(nullptr);
  // The null test catches an owned slot emptied directly through the public vector, which leaves
  // the flag set.
  if (!ownsSlot0_.value || !materials[0]) {
    materials[0] = CopyMaterial(materials[0]);
    ownsSlot0_.value = true;
  }
  return materials[0];
}

const std::string& MeshRenderer::sortingLayerName() const {
  return SortingLayers::NameOf(sortingLayerID);
}

void MeshRenderer::SetSortingLayerName(const std::string& name) {
  sortingLayerID = SortingLayerIdOrDefault(name);
}

}  // namespace engine
