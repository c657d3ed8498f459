#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine {

// The GL context the renderer draws with. GPU copies remember the generation they were made in:
// a copy from an earlier context is stale (its names mean nothing now) and is neither used nor
// deleted, so a mesh or texture may safely outlive the context.
class GlContextGeneration {
 public:
  // The renderer calls these when it starts using a context and just before the context goes.
  static void Begin();
  static void End();
  static uint64_t current();
  static bool IsLive(uint64_t generation);
};

struct MeshGpu {
  struct Range {
    GLsizei count = 0;
    size_t offsetBytes = 0;
  };
  const Mesh* owner = nullptr;  // a copied Mesh shares `gpu`, but must not write into it
  uint64_t generation = 0;
  bool drawable = false;
  GLuint vao = 0, positions = 0, uvs = 0, uv2s = 0, colors = 0, indices = 0;
  std::vector<Range> submeshes;
  glm::vec3 boundsMin{0}, boundsMax{0};  // of the vertices, in mesh space
  // What PieceBatch made of this upload: its outline in the atlas (-1: not drawn as a quad), the
  // uv as an affine map of the position (u = a x + b y + c, v = d x + e y + f) and the flat z.
  bool pieceKnown = false;
  int pieceShape = -1;
  float pieceUv[6] = {};
  float pieceZ = 0;
};

struct TextureGpu {
  const Texture* owner = nullptr;
  uint64_t generation = 0;
  GLuint name = 0;
  int width = 0, height = 0;
  // Sampling state last given to GL, so a changed wrap or filter is applied without a re-upload.
  TextureWrap wrap = TextureWrap::Clamp;
  TextureFilter filter = TextureFilter::Linear;
  bool mipmaps = false;
  bool hasMipLevels = false;
};

// Bring the GPU copy up to date (after the first use, after `version` changed, or in a new
// context) and return it; null when there is nothing usable (no vertices; pixels that do not
// match the size: the caller draws white). An upload leaves the mesh's VAO, or the texture on
// the active unit, bound and sets *uploaded, so the caller's record of bindings can follow.
MeshGpu* PrepareMesh(Mesh& mesh, bool* uploaded);
TextureGpu* PrepareTexture(Texture& tex, bool* uploaded);
// Applies wrap and filter when they changed since the last use. The texture must be bound.
void ApplySampling(TextureGpu& gpu, const Texture& tex);

}  // namespace engine
