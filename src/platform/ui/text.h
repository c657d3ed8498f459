#pragma once

#include <string>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_rasterizer.h"

namespace engine {

// A label. fontSize is in canvas units; lines wrap within the rect's width and are placed in the
// rect by the alignment (text taller than the rect overflows it). The glyphs are rendered at the
// screen's pixel density (canvas scale factor times any scaling between canvas and text), so
// they map one texel per screen pixel; the texture is kept until the text, size, boldness,
// alignment, rect width or density changes. Without a font the text draws nothing.
class Text : public Cloneable<Text, Graphic> {
 public:
  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  std::string text;
  float fontSize = 36.0f;
  Alignment alignment = Alignment::UpperLeft;
  bool bold = false;  // Inter SemiBold instead of Regular
  // A rich label; the game's fades turn it white.
  bool richText = false;

  // Screen pixels per canvas unit at this text.
  float pixelsPerUnit() const;
  // The glyph texture for the current inputs (rendered on demand), or null.
  TexturePtr texture() const;

 protected:
  void PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& vertexColor) override;
  void AddMeshKey(MeshKey& key) override;
  TexturePtr mainTexture() const override { return texture(); }

 private:
  struct Built {
    TexturePtr texture;
    std::string text;
    int pixelSize = 0, wrap = 0;
    bool bold = false;
    TextRasterizer::Align align = TextRasterizer::Align::Left;
    float pixelsPerUnit = 1;
    bool valid = false;
  };
  mutable Uncopied<Built> built_;
};

}  // namespace engine
