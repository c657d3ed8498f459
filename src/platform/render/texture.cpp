/*
 * Turns encoded images or raw bytes into textures of four bytes per pixel, and wraps textures as
 * sprites. LoadFromFile reads the whole file and passes it to LoadFromMemory, which checks the
 * size and the header before it decodes with stb_image; Solid fills a buffer and goes through
 * FromRGBA. Bad input gives a null texture, and the loaders put a reason in *error when the caller
 * passed one.
 */
#include "platform/render/texture.h"

#include <stb/stb_image.h>

#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Bigger pictures than this would not fit a phone's texture limit (and are a decode-bomb risk).
constexpr int kMaxSide = 8192;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::shared_ptr<Texture> Texture::LoadFromMemory(const void* data, size_t size,
                                                 std::string* error) {
  if (!data || size == 0) {
    SetError(error, "[texture.empty] no image data");
    return nullptr;
  }
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<size_t>(INT32_MAX)) {
    SetError(error, "[texture.too-large] image data is larger than 2 GB");
    return nullptr;
  }
  const auto* bytes = static_cast<const stbi_uc*>(data);
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // Read the header first so a huge picture is refused before its pixels are allocated.
  if (!stbi_info_from_memory(bytes, len, &w, &h, &channels)) {
    SetError(error, std::string("[texture.decode] cannot decode image: ") + stbi_failure_reason());
    return nullptr;
  }
  if (w > kMaxSide || h > kMaxSide) {
    SetError(error, "[texture.too-large] image is " + std::to_string(w) + " x " +
                        std::to_string(h) + " px; at most " + std::to_string(kMaxSide) +
                        " px a side is accepted");
    return nullptr;
  }
  // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
  // count. The copy below relies on w * h * 4 bytes.
  stbi_uc* pixels = stbi_load_from_memory(bytes, len, &w, &h, &channels, 4);
  if (!pixels) {
    SetError(error, std::string("[texture.decode] cannot decode image: ") + stbi_failure_reason());
    return nullptr;
  }
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  // The decoder's buffer has been copied by now and must go back through stb's own free.
  stbi_image_free(pixels);
  return tex;
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "[texture.missing] cannot open " + path);
    return nullptr;
  }
  // The extra parentheses keep this from being read as a function declaration. An empty file gives
  // an empty vector, which LoadFromMemory refuses.
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A local string, so the path can be added to the reason and error may still be null.
  std::string reason;
  auto tex = LoadFromMemory(data.data(), data.size(), &reason);
  if (!tex) {
    SetError(error, reason + " (" + path + ")");
    return nullptr;
  }
  auto slash = path.find_last_of('/');
  // "art/box.png" is named "box.png"; a path without a slash is used whole.
  tex->name = slash == std::string::npos ? path : path.substr(slash + 1);
  return tex;
}

std::shared_ptr<Texture> Texture::FromRGBA(int w, int h, std::vector<uint8_t> rgba) {
  // The byte count must match exactly: 2 x 3 pixels need 24. Casting w first keeps the product out
  // of int range trouble.
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) return nullptr;
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->pixels = std::move(rgba);
  return tex;
}

std::shared_ptr<Texture> Texture::Solid(int w, int h, uint32_t rgba) {
  if (w <= 0 || h <= 0) return nullptr;
  // Red sits in the top byte: 0xFF8000FF gives 255, 128, 0, 255.
  const uint8_t px[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                         static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
  std::vector<uint8_t> data(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < data.size(); i += 4)
    for (int c = 0; c < 4; ++c) data[i + c] = px[c];
  auto tex = FromRGBA(w, h, std::move(data));
  // A flat colour gains nothing from mipmaps.
  tex->mipmaps = false;
  return tex;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr tex, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  if (tex) {
    s->width = static_cast<float>(tex->width);
    s->height = static_cast<float>(tex->height);
    s->name = tex->name;
  }
  // Moved only after the size and name were read, since tex is empty afterwards. A null texture
  // still gives a sprite.
  s->texture = std::move(tex);
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  return s;
}

}  // namespace engine
