/*
 * Computes white textures pixel by pixel, with the shape held in alpha, and wraps them as sprites.
 * Each shape function hands a coverage formula to WhiteMask once, through a function-local static,
 * so later calls share that texture. RoundCorners stands apart: it edits the alpha of a picture
 * the caller passes in.
 */
#include "platform/ui/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine::shapes {

namespace {

// Distance from a point to a rounded rectangle (negative inside), all in pixels.
float RoundedRectDistance(float x, float y, float lo, float hi, float radius) {
  // Clamping finds the nearest point of the inner square whose corners are the arc centres. Inside
  // that square the result stays at -radius: for 0..96 with radius 32 the middle gives -32, not
  // -48. lo + radius must not exceed hi - radius.
  const float cx = std::clamp(x, lo + radius, hi - radius);
  const float cy = std::clamp(y, lo + radius, hi - radius);
  return std::hypot(x - cx, y - cy) - radius;
}

// A white square texture whose alpha is `coverage` at each pixel centre.
TexturePtr WhiteMask(int size, const char* name,
                     const std::function<float(float, float)>& coverage) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      // Colour stays white even where alpha is 0, so filtering between pixels brings in no dark
      // fringe.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(
          std::lround(std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * 255));
    }
  auto t = Texture::FromRGBA(size, size, std::move(rgba));
  t->mipmaps = false;
  t->name = name;
  return t;
}

SpritePtr Sliced(const TexturePtr& tex, float border) {
  auto sprite = Sprite::FromTexture(tex);
  sprite->borderL = sprite->borderR = sprite->borderT = sprite->borderB = border;
  return sprite;
}

}  // namespace

SpritePtr Pill() {
  static const TexturePtr tex = WhiteMask(
      128, "pill", [](float x, float y) { return 64.0f - std::hypot(x - 64.0f, y - 64.0f); });
  // Borders of 63 leave a 2-pixel middle to stretch.
  return Sliced(tex, 63);
}

SpritePtr RoundedRect() {
  static const TexturePtr tex = WhiteMask(96, "rounded-rect", [](float x, float y) {
    return -RoundedRectDistance(x, y, 0, 96, 32) + 0.5f;
  });
  // The border reaches 2 pixels past the radius, so the stretched middle holds only straight edge.
  return Sliced(tex, 34);
}

SpritePtr SoftShadow() {
  // A rounded rect of radius 32 inside the 48-pixel margin, its edge blurred over the margin.
  static const TexturePtr tex = WhiteMask(192, "soft-shadow", [](float x, float y) {
    const float d = RoundedRectDistance(x, y, kSoftShadowInset, 192 - kSoftShadowInset, 32);
    // The fade starts 12 pixels inside the edge and ends 48 outside it. On the edge t is 12 / 60 =
    // 0.2, so alpha is 0.8 cubed, about 0.51.
    const float t = std::clamp((d + 12.0f) / (kSoftShadowInset + 12.0f), 0.0f, 1.0f);
    return (1 - t) * (1 - t) * (1 - t);
  });
  return Sliced(tex, 95);
}

SpritePtr Cross() {
  static const TexturePtr tex = [] {
    auto t = WhiteMask(96, "cross", [](float x, float y) {
      // Two diagonals from 22 to 74, 11 pixels wide with round caps.
      auto stroke = [&](float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        // Clamping the nearest point to the stroke's ends is what makes the caps round.
        const float u =
            std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return 5.5f - std::hypot(x - (ax + u * dx), y - (ay + u * dy)) + 0.5f;
      };
      return std::max(stroke(22, 22, 74, 74), stroke(74, 22, 22, 74));
    });
    t->mipmaps = true;  // drawn at a fraction of its size
    return t;
  }();
  return Sprite::FromTexture(tex);
}

void RoundCorners(Texture& picture, float fraction) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || picture.pixels.size() != static_cast<size_t>(w) * h * 4) return;
  // At most half the shorter side, which keeps the bounds of the clamps below in order. A 100 by
  // 60 picture with fraction 0.25 gets r = 15.
  const float r = std::min(w, h) * std::clamp(fraction, 0.0f, 0.5f);
  const int reach = static_cast<int>(std::ceil(r));
  for (int y = 0; y < h; ++y) {
    if (y >= reach && y < h - reach) continue;
    for (int x = 0; x < w; ++x) {
      if (x >= reach && x < w - reach) continue;
      const float cx = std::clamp(x + 0.5f, r, w - r), cy = std::clamp(y + 0.5f, r, h - r);
      const float cover =
          std::clamp(r - std::hypot(x + 0.5f - cx, y + 0.5f - cy) + 0.5f, 0.0f, 1.0f);
      uint8_t& a = picture.pixels[(static_cast<size_t>(y) * w + x) * 4 + 3];
      // Scales the alpha already there, so transparent pixels stay transparent.
      a = static_cast<uint8_t>(std::lround(a * cover));
    }
  }
  ++picture.version;
}

}  // namespace engine::shapes
