/*
 * Draws a label as one textured quad. texture() renders the glyphs when an input has changed and
 * keeps the result in built_; AddMeshKey calls it, while PopulateMesh reads built_ without
 * rendering. So texture() has to run before the mesh is filled.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace engine {

namespace {
// Column and Row rely on the order of Alignment, three to a row: MiddleRight is 5, so column 2 and
// row 1.
int Column(Text::Alignment a) { return static_cast<int>(a) % 3; }
int Row(Text::Alignment a) { return static_cast<int>(a) / 3; }
}  // namespace

float Text::pixelsPerUnit() const {
  const Canvas* c = canvas();
  if (!c) return 1.0f;
  c = c->rootCanvas();
  float ppu = c->scaleFactor();
  float canvasScale = c->transform()->lossyScale().y, ownScale = transform()->lossyScale().y;
  // The canvas's own scale is part of both, so it is divided out: a text scaled 1.5 within a
  // canvas of scale factor 2 gets 3.
  if (canvasScale != 0 && ownScale != 0) ppu *= std::fabs(ownScale / canvasScale);
  return ppu;
}

TexturePtr Text::texture() const {
  RectTransform* rt = rectTransform();
  if (!rt) return nullptr;
  Built& b = built_.value;
  float ppu = pixelsPerUnit();
  int px = std::max(1, static_cast<int>(std::lround(fontSize * ppu)));
  // The small addition keeps a width such as 199.9999 from dropping to 199.
  int wrap = std::max(0, static_cast<int>(std::floor(rt->rect().width * ppu + 1e-3f)));
  auto align = static_cast<TextRasterizer::Align>(Column(alignment));
  if (!b.valid || b.text != text || b.pixelSize != px || b.wrap != wrap || b.bold != bold ||
      b.align != align || b.pixelsPerUnit != ppu) {
    b.texture = TextRasterizer::Render(text, bold, px, wrap, align);
    b.text = text;
    b.pixelSize = px;
    b.wrap = wrap;
    b.bold = bold;
    b.align = align;
    b.pixelsPerUnit = ppu;
    // Set for a null texture too, so a failed rendering is not repeated until an input changes.
    b.valid = true;
  }
  return b.texture;
}

void Text::AddMeshKey(MeshKey& key) {
  TexturePtr tex = texture();
  key.Add(tex.get());
  key.Add(built_.value.pixelsPerUnit);
  key.Add(alignment);
}

void Text::PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& c) {
  const Built& b = built_.value;
  if (!b.texture || b.texture->width <= 0 || b.texture->height <= 0) return;
  // Converts pixels back to canvas units: 300 pixels at 2 per unit are 150 wide.
  Vector2 size = Vector2(b.texture->width, b.texture->height) / b.pixelsPerUnit;
  Vector2 min;
  switch (Column(alignment)) {
    case 0:
      min.x = r.x;
      break;
    case 1:
      min.x = r.center().x - size.x * 0.5f;
      break;
    default:
      min.x = r.xMax() - size.x;
      break;
  }
  switch (Row(alignment)) {
    case 0:
      min.y = r.yMax() - size.y;
      break;
    case 1:
      min.y = r.center().y - size.y * 0.5f;
      break;
    default:
      min.y = r.y;
      break;
  }
  AddQuad(mesh, min, min + size, Vector2(0), Vector2(1), c);
}

}  // namespace engine
