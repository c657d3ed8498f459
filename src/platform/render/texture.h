#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureWrap { Clamp, Repeat };
enum class TextureFilter { Nearest, Linear };

// RGBA8 picture, rows from the top. The GPU copy is made lazily by the renderer; bump `version`
// after editing `pixels`.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4
  TextureWrap wrap = TextureWrap::Clamp;
  TextureFilter filter = TextureFilter::Linear;
  bool mipmaps = true;
  std::string name;

  uint32_t version = 0;
  std::shared_ptr<void> gpu;
  uint32_t gpuVersion = ~0u;

  // Decodes PNG or JPEG; null (with the reason in *error) when the file is missing or broken.
  static std::shared_ptr<Texture> LoadFromFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<Texture> LoadFromMemory(const void* data, size_t size,
                                                 std::string* error = nullptr);
  static std::shared_ptr<Texture> FromRGBA(int w, int h, std::vector<uint8_t> rgba);
  static std::shared_ptr<Texture> Solid(int w, int h, uint32_t rgba);
};

using TexturePtr = std::shared_ptr<Texture>;

// A rectangle of a texture shown as a sprite (pixels, origin at the texture's bottom-left).
struct Sprite {
  TexturePtr texture;
  float x = 0, y = 0, width = 0, height = 0;
  float pivotX = 0.5f, pivotY = 0.5f;
  float pixelsPerUnit = 100.0f;
  // Nine-slice borders in pixels (left, bottom, right, top); zero for a plain sprite.
  float borderL = 0, borderB = 0, borderR = 0, borderT = 0;
  std::string name;

  static std::shared_ptr<Sprite> FromTexture(TexturePtr tex, float pixelsPerUnit = 100.0f);
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
