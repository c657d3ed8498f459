#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gpu_resources.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

// Draws "Piece" meshes as instanced quads. Each distinct face outline is rasterised once into a
// signed-distance atlas; a piece is then one quad that reads its outline from the atlas, its
// window of the picture, the soft shadow from the same outline at three offsets and the rim from
// the distance to the outline, where the mesh had hundreds of triangles in five passes. What a
// piece looks like still comes from its mesh and materials: the face (submesh 0, the Piece
// material), the rim (submesh 1, an untextured material whose colour is laid over the face) and
// the uv, which must be linear in the position.
//
// A side of a piece whose neighbour in the picture lies joined to it (same picture, placed so
// the picture runs on across the seam) shows no rim, so a finished picture is seamless.
class PieceBatch {
 public:
  PieceBatch();
  ~PieceBatch();
  PieceBatch(const PieceBatch&) = delete;
  PieceBatch& operator=(const PieceBatch&) = delete;

  bool Build(bool gles, std::string* error);
  void Release();

  // The frame's camera: view in pixels and its view-projection.
  void BeginFrame(const Matrix4& viewProjection, int viewW, int viewH);

  // A world renderer that may be drawn here; FindJoins looks at them all at once.
  struct Candidate {
    const void* id = nullptr;
    Mesh* mesh = nullptr;
    Matrix4 model{1.0f};
    const Material* face = nullptr;
  };
  // Works out, for each candidate, which sides have a joined neighbour. Joined(id) answers it
  // (a bit per side of the mesh: +x, -x, +y, -y), 0 for anything not looked at.
  void FindJoins(const std::vector<Candidate>& pieces);
  uint8_t Joined(const void* id) const;

  // Queues a piece; false when it cannot be drawn here (the caller draws it as a mesh). The
  // caller flushes first when the picture differs from the queued ones (SameTexture).
  // shadowPixel: the shadow's step in pixels (0: none), shadowPerTap: each tap's alpha.
  bool Add(Mesh& mesh, const Matrix4& model, const Material& face, const Material* rim,
           const Vector4& tint, float shadowPixel, float shadowPerTap, uint8_t joined);
  bool SameTexture(GLuint picture) const;
  void SetTexture(GLuint picture);
  bool empty() const;
  // Draws what is queued in one call; true when it drew (and so changed the program, the vertex
  // array, blending on and the textures on units 0 and 1).
  bool Flush();

  // For tests and the benchmark: the distinct outlines in the atlas.
  int shapeCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
