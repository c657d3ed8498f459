/*
 * Draws small textures pixel by pixel into RGBA buffers, or reads a PNG, and hands each back as a
 * sprite. The drawn shapes carry most of their form in the alpha byte, the fourth of each pixel,
 * and Byte turns a 0 to 1 level into that byte. CornerMask also sets the sprite's borders, which
 * panel_kit's AddImage looks at to pick nine-slicing.
 */
#include "scenes/menu_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/debug.h"

namespace menu_art {

namespace {

// Clamps first, so distances well outside 0 to 1 are valid input; the added half rounds to
// nearest, so 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

engine::SpritePtr CornerMask(int radius) {
  // One pixel a canvas unit at 100 pixels a unit; the corner's curve fills the border.
  const int border = radius + 2, size = 2 * border + 4;
  // All bytes start at 255, so the colour is white everywhere and the loop has only alpha to
  // write.
  std::vector<uint8_t> px(size * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance outside the rounded rect inset by nothing (the texture's edge is the rect's).
      const float cx = std::clamp(x + 0.5f, float(radius), float(size - radius));
      // The nearest point of the inner rectangle that holds the corner circles' centres. Between
      // the corners it differs from the pixel on one axis at most, which keeps the straight edges
      // clear.
      const float cy = std::clamp(y + 0.5f, float(radius), float(size - radius));
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
      // The half softens the curve over one pixel: alpha is 0 at half a pixel inside, 0.5 on the
      // curve and 1 at half a pixel outside.
      px[(y * size + x) * 4 + 3] = Byte(d + 0.5f);
    }
  auto tex = engine::Texture::FromRGBA(size, size, std::move(px));
  tex->name = "corner-mask";
  tex->mipmaps = false;
  auto sprite = engine::Sprite::FromTexture(tex);
  sprite->borderL = sprite->borderR = sprite->borderT = sprite->borderB =
      static_cast<float>(border);
  return sprite;
}

engine::SpritePtr GridOverlay(int n) {
  const int size = 640;
  std::vector<uint8_t> px(size * size * 4, 0);
  // The stronger alpha wins, so where lines cross, a dark edge at 0.35 never covers a light core
  // at 0.9, whichever is drawn first.
  auto plot = [&](int x, int y, float light, float alpha) {
    uint8_t* p = &px[(y * size + x) * 4];
    if (alpha <= p[3] / 255.0f) return;
    p[0] = p[1] = p[2] = Byte(light);
    p[3] = Byte(alpha);
  };
  // Inner lines only: n = 4 gives lines at 160, 320 and 480, and n = 1 leaves the texture clear.
  for (int i = 1; i < n; ++i) {
    const float at = size * static_cast<float>(i) / n;
    // Seven pixels a line: three light ones in the middle and two dark ones on either side.
    for (int off = -3; off <= 3; ++off) {
      const int line = static_cast<int>(std::lround(at)) + off;
      if (line < 0 || line >= size) continue;
      const bool core = std::abs(off) <= 1;
      const float light = core ? 1.0f : 0.0f, alpha = core ? 0.9f : 0.35f;
      for (int t = 0; t < size; ++t) {
        plot(line, t, light, alpha);
        plot(t, line, light, alpha);
      }
    }
  }
  auto tex = engine::Texture::FromRGBA(size, size, std::move(px));
  tex->name = "grid-" + std::to_string(n);
  return engine::Sprite::FromTexture(tex);
}

engine::SpritePtr FootShade() {
  const int h = 128;
  std::vector<uint8_t> px(4 * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    // Rows from the top: clear there, 80 % dark at the foot, eased.
    const float t = static_cast<float>(y) / (h - 1);
    // Colour stays black and only alpha changes: 0 in the first row, about 0.4 halfway, 204 of 255
    // in the last.
    for (int x = 0; x < 4; ++x) px[(y * 4 + x) * 4 + 3] = Byte(0.8f * t * t * (3 - 2 * t));
  }
  auto tex = engine::Texture::FromRGBA(4, h, std::move(px));
  tex->name = "foot-shade";
  tex->mipmaps = false;
  return engine::Sprite::FromTexture(tex);
}

engine::SpritePtr Clear() {
  // Made on the first call and shared by the later ones.
  static engine::TexturePtr tex = engine::Texture::Solid(4, 4, 0x00000000u);
  return engine::Sprite::FromTexture(tex);
}

engine::SpritePtr LoadArt(const std::string& name) {
  const std::string path = engine::Application::assetsPath + "/art/" + name + ".png";
  std::string error;
  auto tex = engine::Texture::LoadFromFile(path, &error);
  if (!tex) {
    engine::Debug::LogError("[scene.art-missing] " + path + ": " + error);
    return nullptr;
  }
  tex->name = name;
  return engine::Sprite::FromTexture(tex);
}

}  // namespace menu_art
