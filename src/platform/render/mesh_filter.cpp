/*
 * Copies the mesh on first request, and again after another is assigned.
 */
#include "platform/render/mesh_filter.h"

namespace engine {

MeshPtr MeshFilter::ownMesh() {
  if (!mesh) return nullptr;
  if (own_.value.lock() != mesh) {
    mesh = CopyMesh(*mesh);
    own_.value = mesh;
  }
  return mesh;
}

}  // namespace engine
