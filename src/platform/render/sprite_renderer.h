#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine {

// Draws a sprite as a quad of (width, height) / pixelsPerUnit world units placed so that the
// sprite's pivot sits at the object's origin, tinted by `color` with the "Sprite" shader. Sorted
// among world renderers like a MeshRenderer.
class SpriteRenderer : public Cloneable<SpriteRenderer> {
 public:
  SpritePtr sprite;
  Vector4 color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  int sortingLayerID = 0;
  int sortingOrder = 0;

  const std::string& sortingLayerName() const;
  void SetSortingLayerName(const std::string& name);

  // The quad for the current sprite and flips, rebuilt when any of them changed (including the
  // sprite's own rectangle, pivot and pixels per unit). Null without a sprite.
  MeshPtr quad();

 private:
  struct Key {
    const Sprite* sprite = nullptr;
    float x = 0, y = 0, w = 0, h = 0, px = 0, py = 0, ppu = 0;
    int texW = 0, texH = 0;
    bool flipX = false, flipY = false;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  MeshPtr quad_;
};

}  // namespace engine
