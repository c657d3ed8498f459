#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// CPU-side mesh. Each submesh is drawn with the material in the same slot of the renderer.
// The GPU copy is made lazily by the renderer; bump `version` after editing the arrays.
struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv;
  std::vector<glm::vec4> colors;  // empty, or one per vertex (multiplied into the material colour)
  std::vector<std::vector<uint32_t>> submeshes;  // triangle lists

  uint32_t version = 0;
  // Renderer-owned GPU state; opaque to everyone else.
  std::shared_ptr<void> gpu;
  uint32_t gpuVersion = ~0u;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
