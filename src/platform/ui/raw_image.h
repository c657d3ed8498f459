#pragma once

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace engine {

// Shows a texture (or the part uvRect of it: x, y, width, height in uv, bottom-left origin)
// stretched over the rect. Without a texture the rect is filled with the colour.
class RawImage : public Cloneable<RawImage, Graphic> {
 public:
  TexturePtr texture;
  Vector4 uvRect{0, 0, 1, 1};
  // Canvas units (at most half the shorter side): the corners are cut round in the mesh, with
  // an edge that fades out over kCornerFeather units, so any picture shows rounded without
  // touching its pixels. Touches still hit the whole rect.
  float cornerRadius = 0;
  static constexpr float kCornerFeather = 1.5f;

 protected:
  void PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& vertexColor) override;
  void AddMeshKey(MeshKey& key) override {
    key.Add(uvRect);
    key.Add(cornerRadius);
  }
  TexturePtr mainTexture() const override { return texture; }
};

}  // namespace engine
