/*
 * Turns a sprite into quads over the rect. SpriteUV finds the sprite's part of the texture and its
 * pixel size, which PopulateMesh uses either to cut up to nine cells or to draw one quad, whole or
 * partly filled, over the area from FittedRect. AddMeshKey has to list whatever these steps read,
 * since the base class rebuilds the mesh on a key change.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace engine {

TexturePtr Image::mainTexture() const { return sprite ? sprite->texture : nullptr; }

void Image::AddMeshKey(MeshKey& key) {
  // The pointer alone would miss a sprite edited in place, so its fields are added as well.
  key.Add(sprite.get());
  if (sprite) {
    const Sprite& s = *sprite;
    key.Add(s.texture.get());
    const float fields[] = {s.x,       s.y,       s.width,   s.height, s.pixelsPerUnit,
                            s.borderL, s.borderB, s.borderR, s.borderT};
    key.Add(fields);
    if (s.texture) {
      // SpriteUV divides by the texture's size, so a resize moves the uv even when the sprite's
      // fields stay the same.
      key.Add(s.texture->width);
      key.Add(s.texture->height);
    }
  }
  key.Add(type);
  key.Add(preserveAspect);
  key.Add(fillCenter);
  key.Add(pixelsPerUnitMultiplier);
  key.Add(fillAmount);
  key.Add(fillOrigin);
}

void Image::SpriteUV(Vector2& uvMin, Vector2& uvMax, Vector2& pixels) const {
  // These defaults survive the early return. Zero pixels tells the callers there is no usable
  // sprite size: FittedRect then returns the rect unchanged and slicing is skipped.
  uvMin = Vector2(0);
  uvMax = Vector2(1);
  pixels = Vector2(0);
  if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0)
    return;
  Vector2 tex(sprite->texture->width, sprite->texture->height);
  // A sprite with no rect shows its whole texture.
  Vector2 pos(sprite->x, sprite->y), size(sprite->width, sprite->height);
  if (size.x <= 0 || size.y <= 0) pos = Vector2(0), size = tex;
  // A 32x32 sprite at (64, 0) in a 128x64 texture gets uv (0.5, 0) to (0.75, 0.5).
  uvMin = pos / tex;
  uvMax = (pos + size) / tex;
  pixels = size;
}

Rect Image::FittedRect(const Rect& r) const {
  Vector2 uvMin, uvMax, px;
  SpriteUV(uvMin, uvMax, px);
  // Also keeps the divisions below away from zero sizes.
  if (!preserveAspect || px.x <= 0 || px.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteAspect = px.x / px.y, rectAspect = r.width / r.height;
  Rect out = r;
  // Shrink one side; the pivot's point of the rect stays where it was.
  Vector2 pivot = -r.min() / r.size();
  // A 200x100 sprite in a 100x100 rect has aspect 2 against 1, so the height becomes 50; with a
  // centred pivot, y moves from -50 to -25.
  if (spriteAspect > rectAspect) {
    out.height = r.width / spriteAspect;
    out.y += (r.height - out.height) * pivot.y;
  } else {
    out.width = r.height * spriteAspect;
    out.x += (r.width - out.width) * pivot.x;
  }
  return out;
}

void Image::PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& c) {
  Vector2 uvMin, uvMax, px;
  SpriteUV(uvMin, uvMax, px);
  bool hasBorders = sprite && (sprite->borderL > 0 || sprite->borderB > 0 || sprite->borderR > 0 ||
                               sprite->borderT > 0);

  // A sliced image without borders or a usable texture falls through to the single quad at the
  // end.
  if (type == Type::Sliced && hasBorders && px.x > 0) {
    // Sprite pixels per canvas unit: 100 with a multiplier of 2 gives 2, so a 20-pixel border is
    // 10 units wide.
    float ppu = sprite->pixelsPerUnit * pixelsPerUnitMultiplier / 100.0f;
    if (ppu <= 0) ppu = 1;
    Vector2 lo(sprite->borderL, sprite->borderB), hi(sprite->borderR, sprite->borderT);
    Vector2 bLo = lo / ppu, bHi = hi / ppu;
    // Borders wider than the rect shrink together.
    for (int a = 0; a < 2; ++a) {
      float total = bLo[a] + bHi[a], room = r.size()[a];
      if (total > room && total > 0) {
        // Borders of 30 and 10 in a room of 20 are scaled by 0.5 to 15 and 5. The uv cuts below
        // use the unscaled lo and hi, so the border art is squeezed, not cropped.
        bLo[a] *= room / total;
        bHi[a] *= room / total;
      }
    }
    Vector2 texel = (uvMax - uvMin) / px;
    float xs[4] = {r.x, r.x + bLo.x, r.xMax() - bHi.x, r.xMax()};
    float ys[4] = {r.y, r.y + bLo.y, r.yMax() - bHi.y, r.yMax()};
    float us[4] = {uvMin.x, uvMin.x + lo.x * texel.x, uvMax.x - hi.x * texel.x, uvMax.x};
    float vs[4] = {uvMin.y, uvMin.y + lo.y * texel.y, uvMax.y - hi.y * texel.y, uvMax.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && !fillCenter) continue;
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;  // a border of zero size
        AddQuad(mesh, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                {us[i + 1], vs[j + 1]}, c);
      }
    return;
  }

  Rect q = FittedRect(r);
  if (type == Type::Filled) {
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    // The mesh stays empty, so canvasMesh returns null.
    if (f <= 0) return;
    // Width and uv are cut by the same fraction, which crops the picture instead of squeezing it:
    // 0.25 of a 200-unit quad is 50 units showing a quarter of the u range.
    float w = q.width * f, du = (uvMax.x - uvMin.x) * f;
    if (fillOrigin == FillOrigin::Left) {
      AddQuad(mesh, q.min(), {q.x + w, q.yMax()}, uvMin, {uvMin.x + du, uvMax.y}, c);
    } else {
      // Filling from the right keeps the right edge and uvMax fixed and moves the left side.
      AddQuad(mesh, {q.xMax() - w, q.y}, q.max(), {uvMax.x - du, uvMin.y}, uvMax, c);
    }
    return;
  }
  AddQuad(mesh, q.min(), q.max(), uvMin, uvMax, c);
}

void Image::SetNativeSize() {
  if (!sprite) return;
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  const float ppu = sprite->pixelsPerUnit * pixelsPerUnitMultiplier;
  // Canvas units per sprite pixel: at 200 pixels per unit k is 0.5, so 64 pixels become 32 units.
  // A non-positive density counts as one unit per pixel.
  const float k = ppu > 0 ? 100.0f / ppu : 1.0f;
  rt->SetSizeDelta(Vector2(sprite->width * k, sprite->height * k));
}

}  // namespace engine
