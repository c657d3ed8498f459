/*
 * Checks text from string to drawn quad: the texture's density and size, the quad's placement in
 * the rect, when the texture is replaced, and what happens without a font. Label makes a text
 * whose fields the tests then change, asking again for the texture or mesh to see the effect.
 * Tests that need real glyphs use the TextTest fixture, while the missing-font test stands outside
 * it and runs on any system.
 */
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/ui/text_rasterizer.h"
#include "support/log_capture.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

Ref<Text> Label(UiScene& s, const std::string& str, Vector2 size, float fontSize = 40) {
  auto go = s.Box("label", nullptr, {0, 0}, size, false);
  auto t = go->AddComponent<Text>();
  t->text = str;
  t->fontSize = fontSize;
  return t;
}

// Looks at the last of each pixel's four bytes, the alpha, and needs one pixel more than half
// opaque, so a blank texture fails.
bool HasInk(const Texture& t) {
  for (size_t i = 3; i < t.pixels.size(); i += 4)
    if (t.pixels[i] > 128) return true;
  return false;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (TextRasterizer::FindFace(false).empty()) GTEST_SKIP() << "no font file on this system";
  }
};

TEST_F(TextTest, RendersGlyphsAtTheScreenDensity) {
  // The widths come out as 540 and 1080, so the canvas scale is 0.5 and then 1.
  for (int screenH : {1200, 2400}) {
    SCOPED_TRACE(screenH);
    UiScene s(screenH * 9 / 20, screenH);
    auto t = Label(s, "Puzzle 42", {800, 100});
    EXPECT_FLOAT_EQ(t->pixelsPerUnit(), screenH / 2400.0f);
    MeshPtr m = t->canvasMesh();
    ASSERT_TRUE(m);
    TexturePtr tex = t->canvasMaterial()->mainTexture;
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex, t->texture());
    EXPECT_TRUE(HasInk(*tex));
    EXPECT_EQ(tex->pixels.size(), static_cast<size_t>(tex->width) * tex->height * 4);
    // One texel per screen pixel: a 40-unit font is 20 or 40 px tall here.
    float px = 40 * t->pixelsPerUnit();
    EXPECT_GE(tex->height, px);
    // The margin allows for line height but catches a wrong density: at scale 0.5 the limit is 32,
    // below the 40 of a full-size render.
    EXPECT_LE(tex->height, px * 1.6f);
    // The quad is the texture at that density.
    Vector2 lo(1e9f), hi(-1e9f);
    // The bounds start inverted, so the first vertex sets both.
    for (const auto& v : m->vertices) {
      lo = glm::min(lo, Vector2(v));
      hi = glm::max(hi, Vector2(v));
    }
    EXPECT_NEAR(hi.x - lo.x, tex->width / t->pixelsPerUnit(), 1e-3f);
    EXPECT_NEAR(hi.y - lo.y, tex->height / t->pixelsPerUnit(), 1e-3f);
    // Upper-left: the text starts at the rect's top-left corner.
    EXPECT_NEAR(lo.x, -400, 1e-3f);
    // The 800 x 100 rect is centred on its origin, which puts its corner at (-400, 50).
    EXPECT_NEAR(hi.y, 50, 1e-3f);
  }
}

TEST_F(TextTest, WrapsWithinTheRectAndAligns) {
  UiScene s(1080, 2400);
  const std::string words = "drag the pieces from the tray onto the board";
  auto wide = Label(s, words, {2000, 100});
  auto narrow = Label(s, words, {300, 100});
  TexturePtr one = wide->texture(), many = narrow->texture();
  ASSERT_TRUE(one && many);
  EXPECT_GE(many->height, one->height * 3);
  // One pixel per unit on this screen, so texels compare directly with the rect's 300 units.
  EXPECT_LE(many->width, 300);

  narrow->alignment = Text::Alignment::LowerRight;
  MeshPtr m = narrow->canvasMesh();
  ASSERT_TRUE(m);
  float maxX = -1e9f, minY = 1e9f;
  for (const auto& v : m->vertices) {
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
  }
  EXPECT_NEAR(maxX, 150, 1e-3f);
  // The last line rests on the rect's bottom edge even when the wrapped text is taller than the
  // rect.
  EXPECT_NEAR(minY, -50, 1e-3f);
}

TEST_F(TextTest, TextureIsKeptUntilAnInputChanges) {
  UiScene s(1080, 2400);
  auto t = Label(s, "Level 1", {600, 100});
  TexturePtr first = t->texture();
  ASSERT_TRUE(first);
  t->transform()->SetLocalPosition({10, 10, 0});
  t->color = Vector4(1, 0, 0, 1);
  // Position and colour leave the glyph pixels alone, so the same texture object must come back.
  // Holding the old pointers also keeps a new texture from reusing their address.
  EXPECT_EQ(t->texture(), first);
  t->text = "Level 2";
  TexturePtr second = t->texture();
  EXPECT_NE(second, first);
  t->bold = true;
  EXPECT_NE(t->texture(), second);
  t->text.clear();
  EXPECT_EQ(t->canvasMesh(), nullptr);
}

TEST(TextWithoutFont, DrawsNothingAndSaysSoOnce) {
  LogCapture log;
  TextRasterizer::SetCandidates({"/nonexistent/a.ttf"}, {"/nonexistent/b.ttf"});
  {
    UiScene s;
    auto a = Label(s, "one", {400, 100});
    auto b = Label(s, "two", {400, 100});
    // One regular and one bold label, so both faces are looked up and missed, yet the log must
    // hold a single line for all the requests.
    b->bold = true;
    EXPECT_EQ(a->canvasMesh(), nullptr);
    EXPECT_EQ(b->canvasMesh(), nullptr);
    a->text = "three";
    EXPECT_EQ(a->canvasMesh(), nullptr);
  }
  // The candidate lists are static and outlast the scene, so the nonexistent paths must not stay
  // for later tests.
  TextRasterizer::SetCandidates({}, {});
  int noFont = 0;
  for (const auto& l : log.lines()) noFont += l.find("[ui.no-font]") != std::string::npos;
  EXPECT_EQ(noFont, 1);
}

}  // namespace
}  // namespace engine
