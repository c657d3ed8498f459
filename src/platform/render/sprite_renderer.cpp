/*
 * Builds the quad a sprite is drawn with and keeps it until an input changes. quad() gathers
 * everything the geometry depends on into a Key; if it equals the last one the cached mesh is
 * returned, otherwise a new mesh takes its place.
 */
#include "platform/render/sprite_renderer.h"

#include <utility>

#include "platform/render/sorting_layer_lookup.h"
#include "platform/render/sorting_layers.h"

namespace engine {

const std::string& SpriteRenderer::sortingLayerName() const {
  return SortingLayers::NameOf(sortingLayerID);
}

void SpriteRenderer::SetSortingLayerName(const std::string& name) {
  sortingLayerID = SortingLayerIdOrDefault(name);
}

MeshPtr SpriteRenderer::quad() {
  if (!sprite) return nullptr;
  const Sprite& s = *sprite;
  Key k;
  k.sprite = &s;
  k.x = s.x;
  k.y = s.y;
  k.w = s.width;
  k.h = s.height;
  k.px = s.pivotX;
  k.py = s.pivotY;
  k.ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
  k.texW = s.texture ? s.texture->width : 0;
  k.texH = s.texture ? s.texture->height : 0;
  k.flipX = flipX;
  k.flipY = flipY;
  // A copy made by Instantiate shares the cached quad; it is never edited, only replaced.
  if (quad_ && k == key_) return quad_;

  const float w = k.w / k.ppu, h = k.h / k.ppu;
  // A 200 x 100 sprite at 100 pixels per unit with pivot (0.5, 0.5) spans (-1, -0.5) to (1, 0.5).
  const float x0 = -k.px * w, y0 = -k.py * h, x1 = x0 + w, y1 = y0 + h;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // Without a texture size the uv stay 0 to 1, which also avoids dividing by zero.
  if (k.texW > 0 && k.texH > 0) {
    u0 = k.x / k.texW;
    v0 = k.y / k.texH;
    u1 = (k.x + k.w) / k.texW;
    v1 = (k.y + k.h) / k.texH;
  }
  // Flips swap only uv, so the corners and the pivot stay put.
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);

  auto m = std::make_shared<Mesh>();
  m->vertices = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  m->uv = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  m->submeshes = {{0, 1, 2, 0, 2, 3}};
  quad_ = std::move(m);
  key_ = k;
  return quad_;
}

}  // namespace engine
