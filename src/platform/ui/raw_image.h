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

 protected:
  void PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& vertexColor) override;
  void AddMeshKey(MeshKey& key) override { key.Add(uvRect); }
  TexturePtr mainTexture() const override { return texture; }
};

}  // namespace engine
