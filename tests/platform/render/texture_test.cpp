/*
 * Checks how Texture turns encoded pictures, raw bytes and single colours into RGBA pixels with
 * the top row first, and how it refuses input it cannot use. EncodePng makes most encoded input in
 * memory, so only the file loading case writes to disk. A refused input gives an empty result, and
 * the loaders add an error text with a bracketed code that the tests search for. The last case
 * covers a sprite made over a whole texture.
 */
#include "platform/render/texture.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// px must hold w * h * channels bytes with no padding between rows, because the stride passed on
// is w * channels.
std::vector<uint8_t> EncodePng(int w, int h, int channels, const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        // The callback is a plain C function pointer, so the lambda cannot capture; the output
        // vector travels through ctx instead. Appending keeps earlier bytes if the data comes in
        // pieces.
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, channels, px.data(), w * channels);
  return out;
}

TEST(Texture, DecodesToRgbaRowsFromTheTop) {
  // 2 x 2 RGB picture: the decoder must add an opaque alpha and keep row order.
  const std::vector<uint8_t> rgb = {255, 0, 0,   0, 255, 0,   // top: red, green
                                    0,   0, 255, 9, 8,   7};  // bottom: blue, (9,8,7)
  auto png = EncodePng(2, 2, 3, rgb);
  std::string error;
  auto tex = Texture::LoadFromMemory(png.data(), png.size(), &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->width, 2);
  EXPECT_EQ(tex->height, 2);
  const std::vector<uint8_t> expected = {255, 0, 0,   255, 0, 255, 0, 255,
                                         0,   0, 255, 255, 9, 8,   7, 255};
  EXPECT_EQ(tex->pixels, expected);
}

TEST(Texture, GreyWithAlphaBecomesRgba) {
  // The single grey value 100 is copied to red, green and blue, while 50 stays the alpha.
  const std::vector<uint8_t> ga = {100, 50};
  auto png = EncodePng(1, 1, 2, ga);
  auto tex = Texture::LoadFromMemory(png.data(), png.size());
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->pixels, (std::vector<uint8_t>{100, 100, 100, 50}));
}

TEST(Texture, RefusesPicturesLargerThan8192PxASide) {
  struct Case {
    int w, h;
    bool accepted;
  };
  // The limit is inclusive: 8192 passes and one pixel more on either side fails. The other side is
  // 1, so each buffer stays near 8 KB.
  for (Case c : {Case{8193, 1, false}, Case{1, 8193, false}, Case{8192, 1, true}}) {
    std::vector<uint8_t> px(static_cast<size_t>(c.w) * c.h, 128);
    auto png = EncodePng(c.w, c.h, 1, px);
    std::string error;
    auto tex = Texture::LoadFromMemory(png.data(), png.size(), &error);
    EXPECT_EQ(static_cast<bool>(tex), c.accepted) << c.w << " x " << c.h;
    if (!c.accepted) {
      EXPECT_NE(error.find("[texture.too-large]"), std::string::npos) << error;
      EXPECT_NE(error.find("8192"), std::string::npos) << error;
    }
  }
}

TEST(Texture, BrokenOrMissingInputGivesAReason) {
  std::string error;
  const char junk[] = "certainly not a png";
  EXPECT_FALSE(Texture::LoadFromMemory(junk, sizeof junk, &error));
  EXPECT_NE(error.find("[texture.decode]"), std::string::npos) << error;

  auto png = EncodePng(4, 4, 1, std::vector<uint8_t>(16, 1));
  // The half that remains still starts with the PNG signature, so this fails further into decoding
  // than the junk text does.
  png.resize(png.size() / 2);  // cut short
  EXPECT_FALSE(Texture::LoadFromMemory(png.data(), png.size(), &error));
  EXPECT_NE(error.find("[texture.decode]"), std::string::npos) << error;

  EXPECT_FALSE(Texture::LoadFromFile("/nonexistent/dir/picture.png", &error));
  EXPECT_NE(error.find("[texture.missing]"), std::string::npos) << error;
}

TEST(Texture, LoadsAFileAndNamesItAfterIt) {
  auto png = EncodePng(3, 1, 4, std::vector<uint8_t>(12, 200));
  const auto path = std::filesystem::temp_directory_path() / "texture_test_strip.png";
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before LoadFromFile opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::string error;
  auto tex = Texture::LoadFromFile(path.string(), &error);
  // Removed before the assertions, so a failing one does not leave the file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->width, 3);
  EXPECT_EQ(tex->name, "texture_test_strip.png");
}

TEST(Texture, SolidIsRgbaHexAndFromRgbaChecksTheSize) {
  auto solid = Texture::Solid(2, 1, 0x11223344u);
  ASSERT_TRUE(solid);
  // The highest byte of 0x11223344 is red and the lowest is alpha, repeated for both pixels.
  EXPECT_EQ(solid->pixels, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44}));
  // 2 x 2 pixels need 16 bytes, so 15 are refused. A zero width is refused although an empty
  // buffer would match its size.
  EXPECT_FALSE(Texture::FromRGBA(2, 2, std::vector<uint8_t>(15)));
  EXPECT_FALSE(Texture::FromRGBA(0, 2, {}));
  EXPECT_TRUE(Texture::FromRGBA(2, 2, std::vector<uint8_t>(16)));
}

TEST(Sprite, FromTextureCoversTheWholeTexture) {
  auto tex = Texture::Solid(64, 32, 0xffffffffu);
  auto sprite = Sprite::FromTexture(tex, 32);
  EXPECT_EQ(sprite->width, 64);
  EXPECT_EQ(sprite->height, 32);
  EXPECT_EQ(sprite->x, 0);
  EXPECT_EQ(sprite->pixelsPerUnit, 32);
  EXPECT_EQ(sprite->texture, tex);
}

}  // namespace
}  // namespace engine
