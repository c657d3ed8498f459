/*
 * Checks the meshes and materials that Image and RawImage hand to the canvas. Each test puts an
 * object of known size in a fresh UiScene, sets plain fields on the component and calls
 * canvasMesh(), which has to notice by itself what changed since the last call. Geometry is
 * compared as the distinct coordinates on one axis, so the order of vertices does not matter.
 * Positions are in local space, measured from the pivot, and the expected numbers follow from the
 * rect, the sprite and the texture size.
 */
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/ui/canvas_group.h"
#include "platform/ui/raw_image.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

TexturePtr Tex(int w, int h) {
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  // Four bytes per pixel, all 255: opaque white. The cast comes first so that the product is
  // worked out in size_t, not int.
  t->pixels.assign(static_cast<size_t>(w) * h * 4, 255);
  return t;
}

// A 30 x 30 texture with 10-pixel borders, at 100 pixels per unit.
SpritePtr NineSlice() {
  auto s = std::make_shared<Sprite>();
  s->texture = Tex(30, 30);
  s->width = s->height = 30;
  s->borderL = s->borderB = s->borderR = s->borderT = 10;
  return s;
}

// Returns the distinct values on one axis (0 is x, 1 is y) in rising order. The set compares
// floats exactly, so edges that quads share must be computed to the same value: a rounding
// difference would show up as an extra entry and fail the size check in ExpectAll.
std::vector<float> Sorted(const Mesh& m, int axis, bool uv) {
  std::set<float> v;
  for (size_t i = 0; i < m.vertices.size(); ++i) v.insert(uv ? m.uv[i][axis] : m.vertices[i][axis]);
  return {v.begin(), v.end()};
}

void ExpectAll(const std::vector<float>& got, const std::vector<float>& want) {
  // Stops the loop from reading past the end of `want`. ASSERT_EQ leaves only this helper, so the
  // calling test still runs on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
}

TEST(Image, SimpleShowsTheSpriteRectOverTheRect) {
  UiScene s;
  auto go = s.Box("img", nullptr, {0, 0}, {200, 100});
  auto img = go->GetComponent<Image>();
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = Tex(64, 32);
  sprite->x = 16;
  sprite->y = 8;
  sprite->width = 32;
  sprite->height = 16;
  img->sprite = sprite;
  img->color = Vector4(1, 0, 0, 0.5f);
  MeshPtr m = img->canvasMesh();
  ASSERT_TRUE(m);
  ASSERT_EQ(m->vertices.size(), 4u);
  ASSERT_EQ(m->submeshes.size(), 1u);
  EXPECT_EQ(m->submeshes[0].size(), 6u);
  ExpectAll(Sorted(*m, 0, false), {-100, 100});
  ExpectAll(Sorted(*m, 1, false), {-50, 50});
  // The sprite covers pixels 16 to 48 of 64 across and 8 to 24 of 32 up, which is 0.25 to 0.75 on
  // both axes.
  ExpectAll(Sorted(*m, 0, true), {0.25f, 0.75f});
  ExpectAll(Sorted(*m, 1, true), {0.25f, 0.75f});
  for (const auto& c : m->colors) EXPECT_EQ(c, Vector4(1, 0, 0, 0.5f));
  MaterialPtr mat = img->canvasMaterial();
  EXPECT_EQ(mat->shader, "UI");
  EXPECT_EQ(mat->mainTexture, sprite->texture);
  // The tint is carried by the vertex colours alone. With the material tinted as well, it would be
  // applied twice.
  EXPECT_EQ(mat->color, Vector4(1));
}

TEST(Image, SlicedKeepsTheBordersAndStretchesTheMiddle) {
  struct Case {
    const char* what;
    Vector2 size;
    float ppuMultiplier;
    bool fillCenter;
    // The cuts expected on each axis, outer edges included.
    std::vector<float> xs, ys;
    size_t quads;
  };
  // At multiplier 1 a border is 10 units wide, so a width of 100 is cut at -40 and 40; multiplier
  // 2 halves the border to 5 and moves the cuts to -45 and 45. Borders that need 20 units in a
  // width of 10 shrink to 5 each and meet at 0, which leaves two columns by three rows, 6 quads.
  // Without the centre the cuts stay, since the outer quads still touch them.
  const Case cases[] = {
      {"roomy", {100, 60}, 1, true, {-50, -40, 40, 50}, {-30, -20, 20, 30}, 9},
      {"no centre", {100, 60}, 1, false, {-50, -40, 40, 50}, {-30, -20, 20, 30}, 8},
      {"denser sprite", {100, 60}, 2, true, {-50, -45, 45, 50}, {-30, -25, 25, 30}, 9},
      {"narrower than its borders", {10, 60}, 1, true, {-5, 0, 5}, {-30, -20, 20, 30}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiScene s;
    auto go = s.Box("panel", nullptr, {0, 0}, c.size);
    auto img = go->GetComponent<Image>();
    img->sprite = NineSlice();
    img->type = Image::Type::Sliced;
    img->pixelsPerUnitMultiplier = c.ppuMultiplier;
    img->fillCenter = c.fillCenter;
    MeshPtr m = img->canvasMesh();
    ASSERT_TRUE(m);
    // Each quad has four vertices of its own; neighbours do not share any.
    EXPECT_EQ(m->vertices.size(), c.quads * 4);
    ExpectAll(Sorted(*m, 0, false), c.xs);
    ExpectAll(Sorted(*m, 1, false), c.ys);
    // The texture is cut at 10 and 20 of 30 pixels whatever the multiplier. Only v is compared:
    // the height of 60 leaves room for all three rows in each case.
    ExpectAll(Sorted(*m, 1, true), {0, 1 / 3.0f, 2 / 3.0f, 1});
  }
}

TEST(Image, FilledShowsPartOfTheWidth) {
  UiScene s;
  auto go = s.Box("bar", nullptr, {0, 0}, {200, 20});
  auto img = go->GetComponent<Image>();
  img->sprite = NineSlice();
  img->type = Image::Type::Filled;
  img->fillAmount = 0.25f;
  MeshPtr m = img->canvasMesh();
  ASSERT_TRUE(m);
  // A quarter of the 200 units is 50, counted from the left edge at -100. The uv is cut by the
  // same share, so the picture is cropped and not squeezed. The sprite's borders add no cuts here.
  ExpectAll(Sorted(*m, 0, false), {-100, -50});
  ExpectAll(Sorted(*m, 0, true), {0, 0.25f});
  img->fillOrigin = Image::FillOrigin::Right;
  m = img->canvasMesh();
  ExpectAll(Sorted(*m, 0, false), {50, 100});
  ExpectAll(Sorted(*m, 0, true), {0.75f, 1});
  img->fillAmount = 0;
  // Nothing to show gives a null mesh, not an empty one, so callers have to check for it.
  EXPECT_EQ(img->canvasMesh(), nullptr);
}

TEST(Image, PreserveAspectFitsAroundThePivot) {
  UiScene s;
  auto go = s.Box("pic", nullptr, {0, 0}, {100, 100});
  RT(go)->SetPivot({0.5f, 0});
  auto img = go->GetComponent<Image>();
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = Tex(200, 100);  // no rect: the whole texture
  img->sprite = sprite;
  img->preserveAspect = true;
  MeshPtr m = img->canvasMesh();
  // The 2:1 picture is limited by the width of 100 and becomes 100 x 50.
  ExpectAll(Sorted(*m, 0, false), {-50, 50});
  ExpectAll(Sorted(*m, 1, false), {0, 50});  // the pivot is at the bottom: it stays there
  RT(go)->SetSizeDelta({300, 100});
  m = img->canvasMesh();
  // Now the height of 100 is the limit, so the picture is 200 wide in a rect of 300, centred on
  // the pivot's x of 0.5.
  ExpectAll(Sorted(*m, 0, false), {-100, 100});
  ExpectAll(Sorted(*m, 1, false), {0, 100});
}

TEST(Image, MeshIsRebuiltOnlyWhenAnInputChanges) {
  UiScene s;
  auto parent = s.Box("group", nullptr, {0, 0}, {300, 300}, false);
  auto go = s.Box("img", parent->transform(), {0, 0}, {100, 100});
  auto img = go->GetComponent<Image>();
  MeshPtr m = img->canvasMesh();
  ASSERT_TRUE(m);
  uint32_t v = m->version;
  EXPECT_EQ(img->canvasMesh()->version, v);
  go->transform()->SetLocalPosition({40, 0, 0});  // the mesh is in local space
  EXPECT_EQ(img->canvasMesh()->version, v);

  RT(parent)->SetSizeDelta({600, 300});  // no effect on a fixed-size child
  EXPECT_EQ(img->canvasMesh()->version, v);
  // sizeDelta stays {100, 100} and is added to the parent's size, so the rect grows from 100 x 100
  // to 700 x 400.
  RT(go)->SetAnchors({0, 0}, {1, 1});  // now it stretches
  EXPECT_NE(img->canvasMesh()->version, v);
  v = img->canvasMesh()->version;

  auto group = parent->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  img->color = Vector4(0, 1, 0, 1);
  MeshPtr again = img->canvasMesh();
  // A held MeshPtr changes under its holder, so the version, not the pointer, tells whether the
  // contents are new.
  EXPECT_EQ(again, m);  // the same mesh object, updated
  EXPECT_NE(again->version, v);
  // The group's alpha of 0.5 multiplies the image's own alpha of 1.
  EXPECT_EQ(again->colors[0], Vector4(0, 1, 0, 0.5f));

  go->SetActive(false);
  EXPECT_EQ(img->canvasMesh(), nullptr);
}

TEST(Image, CopiesBuildTheirOwnMesh) {
  UiScene s;
  auto go = s.Box("img", nullptr, {0, 0}, {100, 100});
  // Built before the copy is made, so that a copy sharing its source's mesh would be caught below.
  MeshPtr m = go->GetComponent<Image>()->canvasMesh();
  auto copy = Instantiate(go);
  copy->transform()->SetParent(s.root(), false);
  auto copyImg = copy->GetComponent<Image>();
  copyImg->color = Vector4(0, 0, 1, 1);
  MeshPtr cm = copyImg->canvasMesh();
  ASSERT_TRUE(cm);
  EXPECT_NE(cm, m);
  EXPECT_EQ(m->colors[0], Vector4(1));
}

TEST(RawImage, ShowsTheUvRectOfItsTexture) {
  UiScene s;
  auto go = s.Box("raw", nullptr, {0, 0}, {50, 50}, false);
  auto raw = go->AddComponent<RawImage>();
  raw->texture = Tex(8, 8);
  // The vector is x, y, width, height: u runs from 0.5 to 0.5 + 0.5, v from 0.25 to 0.25 + 0.5.
  raw->uvRect = Vector4(0.5f, 0.25f, 0.5f, 0.5f);
  MeshPtr m = raw->canvasMesh();
  ASSERT_TRUE(m);
  ExpectAll(Sorted(*m, 0, true), {0.5f, 1});
  ExpectAll(Sorted(*m, 1, true), {0.25f, 0.75f});
  EXPECT_EQ(raw->canvasMaterial()->mainTexture, raw->texture);
  raw->texture = nullptr;  // a plain coloured rect
  TexturePtr white = raw->canvasMaterial()->mainTexture;
  ASSERT_TRUE(white);
  EXPECT_EQ(white->width, 1);
  EXPECT_EQ(white->pixels, (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(RawImage, RoundedCornersCutTheMeshNotThePicture) {
  UiScene s;
  auto go = s.Box("raw", nullptr, {0, 0}, {200, 100}, false);
  auto raw = go->AddComponent<RawImage>();
  raw->texture = Tex(8, 8);
  raw->uvRect = Vector4(0.5f, 0, 0.5f, 1);
  const Rect r = RT(go)->rect();
  for (float radius : {20.0f, 500.0f}) {  // 500: no more than half the shorter side
    raw->cornerRadius = radius;
    MeshPtr m = raw->canvasMesh();
    ASSERT_TRUE(m);
    // Half the shorter side of 200 x 100 is 50. The cap also keeps the clamps below valid, as
    // std::clamp needs a low bound no higher than the high one; at 50 both y bounds are 0.
    const float cut = std::min(radius, 50.0f);
    int clear = 0;
    for (size_t i = 0; i < m->vertices.size(); ++i) {
      const Vector2 p(m->vertices[i].x, m->vertices[i].y);
      // Distance outside the rounded rect of radius `cut`.
      const float cx = std::clamp(p.x, r.x + cut, r.xMax() - cut);
      const float cy = std::clamp(p.y, r.y + cut, r.yMax() - cut);
      // Negative inside the outline. The rect's corner (100, 50) with a cut of 20 has its nearest
      // inner point at (80, 30), so it lies 28.28 - 20 = 8.28 outside.
      const float outside = std::hypot(p.x - cx, p.y - cy) - cut;
      const bool opaque = m->colors[i].w > 0;
      clear += !opaque;
      EXPECT_LE(outside, opaque ? 0.01f : RawImage::kCornerFeather / 2 + 0.01f) << radius;
      if (!opaque) {
        // Fully clear vertices lie on or beyond the outline, so the fade never eats into the shape
        // by more than its own band.
        EXPECT_GE(outside, 0.0f) << radius;
      }
      // Even vertices beyond the outline must sample inside the right half that uvRect picks, or
      // the edge would show texels from elsewhere.
      EXPECT_GE(m->uv[i].x, 0.5f - 1e-5f);
      EXPECT_LE(m->uv[i].x, 1.0f + 1e-5f);
    }
    EXPECT_GT(clear, 8);  // the smoothed edge
    // The corner itself is not drawn: no vertex near it.
    for (const auto& v : m->vertices)
      EXPECT_GT(std::hypot(v.x - r.xMax(), v.y - r.yMax()), cut * 0.25f);
  }
  EXPECT_TRUE(raw->texture->pixels == std::vector<uint8_t>(8 * 8 * 4, 255));
  raw->cornerRadius = 0;  // back to the plain quad
  EXPECT_EQ(raw->canvasMesh()->vertices.size(), 4u);
}

}  // namespace
}  // namespace engine
