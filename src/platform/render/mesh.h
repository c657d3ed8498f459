#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

// CPU-side mesh. Each submesh is drawn with the material in the same slot of the renderer.
// The GPU copy is made lazily by the renderer; bump `version` after editing the arrays.
struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv;
  // A second set of texture coordinates: empty, or one per vertex. The built-in shaders ignore
  // it; a registered shader reads it as `a_uv2`.
  std::vector<glm::vec2> uv2;
  // Empty, or one per vertex. The built-in shaders multiply it into the material colour; a
  // registered shader may read it as data (`a_color`, not clamped to 0..1).
  std::vector<glm::vec4> colors;
  std::vector<std::vector<uint32_t>> submeshes;  // triangle lists

  uint32_t version = 0;
  // Renderer-owned GPU state; opaque to everyone else.
  std::shared_ptr<void> gpu;
  uint32_t gpuVersion = ~0u;
};

using MeshPtr = std::shared_ptr<Mesh>;

// A new mesh with the same arrays and no GPU copy of its own yet.
inline MeshPtr CopyMesh(const Mesh& m) {
  auto copy = std::make_shared<Mesh>();
  copy->vertices = m.vertices;
  copy->uv = m.uv;
  copy->uv2 = m.uv2;
  copy->colors = m.colors;
  copy->submeshes = m.submeshes;
  return copy;
}

}  // namespace engine
