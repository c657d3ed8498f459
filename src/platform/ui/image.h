#pragma once

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace engine {

// Shows a sprite over the rect.
//   Simple: the whole sprite stretched over the rect (or fitted, keeping its aspect).
//   Sliced: nine-slice; the sprite's borders keep their size (shrunk evenly when the rect is
//           smaller than the two borders) and the rest stretches.
//   Filled: the part [0, fillAmount] of the width, from the left or the right.
// Without a sprite the rect is filled with the colour. Borders are sprite pixels; one sprite
// pixel is 100 / (pixelsPerUnit x pixelsPerUnitMultiplier) canvas units, so a 100-ppu sprite
// draws its borders one canvas unit per pixel.
class Image : public Cloneable<Image, Graphic> {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillOrigin { Left, Right };

  SpritePtr sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;  // Simple and Filled
  bool fillCenter = true;       // Sliced
  float pixelsPerUnitMultiplier = 1.0f;
  float fillAmount = 1.0f;
  FillOrigin fillOrigin = FillOrigin::Left;

  // Sizes the rect to the sprite's own size (one canvas unit per pixel at 100 pixels per unit).
  void SetNativeSize();

 protected:
  void PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& vertexColor) override;
  void AddMeshKey(MeshKey& key) override;
  TexturePtr mainTexture() const override;

 private:
  // Sprite rect in texture uv (bottom-left origin) and its size in pixels.
  void SpriteUV(Vector2& uvMin, Vector2& uvMax, Vector2& pixels) const;
  Rect FittedRect(const Rect& r) const;
};

}  // namespace engine
