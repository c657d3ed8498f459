/*
 * Renders small scenes and compares chosen pixels with colours worked out by hand. The
 * RendererTest fixture holds an engine, a headless host and a camera; its tests build quads or
 * sprites, call Shoot, and often change the same objects and shoot again. The tables cover draw
 * order, texture windows, shading and mirroring. The shadow and context tests set up their own
 * engine with a host or window, because they need another picture size, a context that is
 * replaced, or a GLES one.
 */
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include "platform/host/sdl/gl_window.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite_renderer.h"

namespace engine {
namespace {

using test::Near;
using test::Rgba;

// 9:20 like the game; the camera's 10 world units of height are 24 px each.
constexpr int kW = 108, kH = 240;
// At 108 x 240 the centre is pixel (54, 120) and a unit is 24 px, so the view is 4.5 units wide
// and x runs from -2.25 to 2.25.
constexpr int kCx = kW / 2, kCy = kH / 2;
constexpr int kPxPerUnit = kH / 10;

// MakeCamera's default background in bytes: 0.18 * 255 = 45.9, 0.16 * 255 = 40.8 and 0.15 * 255 =
// 38.25, each rounded.
const Rgba kBackground{46, 41, 38};
const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// Top-left red, top-right green, bottom-left blue, bottom-right yellow (rows from the top).
TexturePtr Checker(TextureWrap wrap) {
  // Nearest filtering without mipmaps keeps the four colours unmixed, so a sample well inside a
  // texel matches within Near's tolerance.
  auto t = Texture::FromRGBA(2, 2,
                             {255, 0, 0, 255, 0, 255, 0, 255,  //
                              0, 0, 255, 255, 255, 255, 0, 255});
  t->filter = TextureFilter::Nearest;
  t->mipmaps = false;
  t->wrap = wrap;
  return t;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = CreateHeadlessHost(HostOptions{true, kW, kH});
    host_->PumpEvents(engine_);
    camera_ = test::MakeCamera();
  }
  test::Picture Shoot() { return test::Shoot(*host_, engine_, "renderer_test"); }

  // Members are destroyed in reverse order, so the camera reference and the host go before the
  // engine they were used with.
  Engine engine_;
  std::unique_ptr<Host> host_;
  Ref<GameObject> camera_;
};

// The quad spans x 42 to 66; the samples at 64 and 68 stay two pixels off the edge on either side,
// so rounding at the edge itself cannot decide the result.
TEST_F(RendererTest, RedQuadInTheMiddleOfTheBackground) {
  test::MakeQuad("q", {0, 0, 0}, {1, 1, 1},
                 test::MakeMaterial("Unlit", Texture::Solid(4, 4, 0xff0000ffu)));
  auto pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx, kCy), kRed);
  EXPECT_PRED2(Near, pic.At(0, 0), kBackground);
  EXPECT_PRED2(Near, pic.At(kW - 1, kH - 1), kBackground);
  // One unit wide: edges half a unit from the centre.
  EXPECT_PRED2(Near, pic.At(kCx + kPxPerUnit / 2 - 2, kCy), kRed);
  EXPECT_PRED2(Near, pic.At(kCx + kPxPerUnit / 2 + 2, kCy), kBackground);
  EXPECT_PRED2(Near, pic.At(kCx, kCy - kPxPerUnit / 2 - 2), kBackground);
}

struct SortCase {
  const char* what;
  const char* layerA;
  int orderA;
  float zA;
  const char* layerB;
  int orderB;
  float zB;
  bool aWins;
};

// A covers x 30 to 78 and B 42 to 90, so the sample at x = 60 lies in both and shows whichever is
// on top. The camera sits at z = -10 and looks along +z, so the smaller z is nearer. Some cases
// set the weaker keys against the stronger one: in the second, A has the higher order and is
// nearer, yet loses on its layer.
TEST_F(RendererTest, SortingLayerThenOrderThenDistance) {
  SortingLayers::Register("RendererTestBack");
  SortingLayers::Register("RendererTestFront");
  const SortCase cases[] = {
      {"later layer wins although farther", "RendererTestFront", 0, 5, "Default", 0, -5, true},
      {"later layer wins for B too", "RendererTestBack", 9, -5, "RendererTestFront", -9, 5, false},
      {"higher order wins although farther", "Default", 1, 5, "Default", 0, -5, true},
      {"same layer and order: nearer wins", "Default", 0, -1, "Default", 0, 1, true},
      {"all equal: the later object wins", "Default", 0, 0, "Default", 0, 0, false},
  };
  for (const SortCase& c : cases) {
    auto a = test::MakeQuad("A", {0, 0, c.zA}, {2, 2, 1},
                            test::MakeMaterial("Unlit", nullptr, {1, 0, 0, 1}));
    auto b = test::MakeQuad("B", {0.5f, 0, c.zB}, {2, 2, 1},
                            test::MakeMaterial("Unlit", nullptr, {0, 1, 0, 1}));
    auto ra = a->GetComponent<MeshRenderer>(), rb = b->GetComponent<MeshRenderer>();
    ra->SetSortingLayerName(c.layerA);
    ra->sortingOrder = c.orderA;
    rb->SetSortingLayerName(c.layerB);
    rb->sortingOrder = c.orderB;
    auto pic = Shoot();
    EXPECT_PRED2(Near, pic.At(kCx + 6, kCy), c.aWins ? kRed : kGreen) << c.what;
    Destroy(a);
    Destroy(b);
    // Runs a frame after Destroy, so that this pair is out of the scene before the next case adds
    // its own.
    engine_.Frame(1.0 / 60, 1.0 / 60);
  }
}

// Red covers x 30 to 78, green 42 to 90 and blue 18 to 66, so the samples at 60, 40 and 24 lie in
// all three, in red and blue, and in blue alone.
TEST_F(RendererTest, SortingGroupSortsItsSubtreeAsOne) {
  SortingLayers::Register("RendererTestBack");
  SortingLayers::Register("RendererTestFront");
  auto board = GameObject::Create("board");
  auto group = board->AddComponent<SortingGroup>();
  group->SetSortingLayerName("RendererTestBack");
  // Inside the group, the pieces' own orders count: the green one is on top.
  auto red = test::MakeQuad("red", {0, 0, 0}, {2, 2, 1},
                            test::MakeMaterial("Unlit", nullptr, {1, 0, 0, 1}));
  auto green = test::MakeQuad("green", {0.5f, 0, 0}, {2, 2, 1},
                              test::MakeMaterial("Unlit", nullptr, {0, 1, 0, 1}));
  red->transform()->SetParent(board->transform());
  green->transform()->SetParent(board->transform());
  red->GetComponent<MeshRenderer>()->sortingOrder = 50;
  green->GetComponent<MeshRenderer>()->sortingOrder = 60;
  // Outside, a blue quad on Default with a huge order still goes under the whole group.
  auto blue = test::MakeQuad("blue", {-0.5f, 0, -5}, {2, 2, 1},
                             test::MakeMaterial("Unlit", nullptr, {0, 0, 1, 1}));
  blue->GetComponent<MeshRenderer>()->sortingOrder = 1000;
  auto pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx + 6, kCy), kGreen);
  EXPECT_PRED2(Near, pic.At(kCx - 14, kCy), kRed);   // red covers blue
  EXPECT_PRED2(Near, pic.At(kCx - 30, kCy), kBlue);  // only blue reaches this far left

  // With the group and blue on the same layer, the group's order is weighed against blue's 1000:
  // 1001 puts it above and 999 below. Red's own 50 plays no part outside the group, and blue being
  // nearer does not help it against 1001.
  group->SetSortingLayerName("Default");
  group->sortingOrder = 1001;
  pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx - 14, kCy), kRed);
  group->sortingOrder = 999;
  pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx - 14, kCy), kBlue);
}

struct WindowCase {
  const char* what;
  Vector2 scale, offset;
  TextureWrap wrap;
  // Colours at quad uv (0.25, 0.75), (0.75, 0.75), (0.25, 0.25), (0.75, 0.25).
  Rgba topLeft, topRight, bottomLeft, bottomRight;
};

// The texture is read at uv * scale + offset. For "shifted, repeated" the top right sample has u =
// 0.75 + 0.5 = 1.25, which wraps to 0.25 and gives red; clamped, it stays at the right edge and
// gives green. For "tiled twice" 0.25 becomes 0.75, and 0.75 becomes 1.75, which wraps to 0.75, so
// all four samples are green.
TEST_F(RendererTest, PieceTilingAndOffsetPickTheTextureWindow) {
  const WindowCase cases[] = {
      {"whole picture, upright", {1, 1}, {0, 0}, TextureWrap::Clamp, kRed, kGreen, kBlue, kYellow},
      {"bottom-left quarter", {0.5f, 0.5f}, {0, 0}, TextureWrap::Clamp, kBlue, kBlue, kBlue, kBlue},
      {"top-right quarter",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       TextureWrap::Clamp,
       kGreen,
       kGreen,
       kGreen,
       kGreen},
      {"right half", {0.5f, 1}, {0.5f, 0}, TextureWrap::Clamp, kGreen, kGreen, kYellow, kYellow},
      {"shifted, clamped", {1, 1}, {0.5f, 0}, TextureWrap::Clamp, kGreen, kGreen, kYellow, kYellow},
      {"shifted, repeated", {1, 1}, {0.5f, 0}, TextureWrap::Repeat, kGreen, kRed, kYellow, kBlue},
      {"tiled twice", {2, 2}, {0.25f, 0.25f}, TextureWrap::Repeat, kGreen, kGreen, kGreen, kGreen},
  };
  // Four units (96 px) wide; quarter points 24 px from the centre.
  auto quad = test::MakeQuad("piece", {0, 0, 0}, {4, 4, 1}, nullptr);
  auto mr = quad->GetComponent<MeshRenderer>();
  for (const WindowCase& c : cases) {
    auto mat = test::MakeMaterial("Piece", Checker(c.wrap));
    mat->mainTextureScale = c.scale;
    mat->mainTextureOffset = c.offset;
    mat->SetFloat("_Shadow", 0);
    mr->materials = {mat};
    auto pic = Shoot();
    const int d = kPxPerUnit;
    EXPECT_PRED2(Near, pic.At(kCx - d, kCy - d), c.topLeft) << c.what;
    EXPECT_PRED2(Near, pic.At(kCx + d, kCy - d), c.topRight) << c.what;
    EXPECT_PRED2(Near, pic.At(kCx - d, kCy + d), c.bottomLeft) << c.what;
    EXPECT_PRED2(Near, pic.At(kCx + d, kCy + d), c.bottomRight) << c.what;
  }
}

// The sample at quad uv (0.25, 0.75) reads the texture at (0.625, 0.375), in the yellow quarter;
// without scale and offset it would be red.
TEST_F(RendererTest, TilingAppliesToUnlitToo) {
  auto mat = test::MakeMaterial("Unlit", Checker(TextureWrap::Clamp));
  mat->mainTextureScale = {0.5f, 0.5f};
  mat->mainTextureOffset = {0.5f, 0};
  test::MakeQuad("q", {0, 0, 0}, {4, 4, 1}, mat);
  auto pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx - kPxPerUnit, kCy - kPxPerUnit), kYellow);
}

struct ShadeCase {
  const char* what;
  const char* shader;
  TexturePtr texture;
  Vector4 color;
  float lightUp;
  Rgba expected;
};

// The expected values follow from the inputs: fully lit black gives 0 + 0.5 * 1 * 255 = 127.5, and
// white at half alpha over the background's red gives (255 + 46) / 2 = 150.5. Near's tolerance
// absorbs the rounding.
TEST_F(RendererTest, ColourTextureAndLightUp) {
  const ShadeCase cases[] = {
      {"grey piece", "Piece", Texture::Solid(2, 2, 0x666666ffu), Vector4(1), 0, {102, 102, 102}},
      // 102 + 0.5 * 0.5 * (255 - 102)
      {"lit piece", "Piece", Texture::Solid(2, 2, 0x666666ffu), Vector4(1), 0.5f, {140, 140, 140}},
      {"fully lit piece",
       "Piece",
       Texture::Solid(2, 2, 0x000000ffu),
       Vector4(1),
       1,
       {128, 128, 128}},
      {"colour multiplies",
       "Piece",
       Texture::Solid(2, 2, 0xffff00ffu),
       {0.5f, 1, 1, 1},
       0,
       {128, 255, 0}},
      {"_LightUp is the piece shader's",
       "Unlit",
       Texture::Solid(2, 2, 0x666666ffu),
       Vector4(1),
       0.5f,
       {102, 102, 102}},
      {"no texture is white", "Unlit", nullptr, {0, 0, 1, 1}, 0, {0, 0, 255}},
      {"broken texture is white", "UI", std::make_shared<Texture>(), {0, 1, 0, 1}, 0, {0, 255, 0}},
      {"alpha blends over the background", "Sprite", nullptr, {1, 1, 1, 0.5f}, 0, {150, 148, 146}},
  };
  auto quad = test::MakeQuad("q", {0, 0, 0}, {2, 2, 1}, nullptr);
  for (const ShadeCase& c : cases) {
    auto mat = test::MakeMaterial(c.shader, c.texture, c.color);
    mat->SetFloat("_LightUp", c.lightUp);
    mat->SetFloat("_Shadow", 0);
    quad->GetComponent<MeshRenderer>()->materials = {mat};
    auto pic = Shoot();
    EXPECT_PRED2(Near, pic.At(kCx, kCy), c.expected) << c.what;
  }
}

TEST_F(RendererTest, RimSubmeshUsesTheSecondMaterial) {
  // A piece-like mesh: face quad (submesh 0) and a thin frame (submesh 1) around it.
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, -1, 0},       {1, -1, 0},       {1, 1, 0},       {-1, 1, 0},
                    {-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {1.5f, 1.5f, 0}, {-1.5f, 1.5f, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Vertices 0 to 3 are the face's corners and 4 to 7 the outer ones. Each side of the frame is
  // two triangles joining an outer edge to the matching inner edge, so the bottom is 4, 5, 1 and
  // 4, 1, 0.
  mesh->submeshes = {{0, 1, 2, 0, 2, 3},
                     {4, 5, 1, 4, 1, 0, 5, 6, 2, 5, 2, 1, 6, 7, 3, 6, 3, 2, 7, 4, 0, 7, 0, 3}};
  auto go = GameObject::Create("piece");
  go->AddComponent<MeshFilter>()->mesh = mesh;
  auto mr = go->AddComponent<MeshRenderer>();
  mr->materials = {test::MakeMaterial("Piece", Texture::Solid(1, 1, 0xff0000ffu)),
                   test::MakeMaterial("Piece", nullptr, {1, 1, 0, 1})};
  mr->materials[0]->SetFloat("_LightUp", 1);  // the face's parameter does not light the rim
  auto pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx, kCy), (Rgba{255, 128, 128}));
  // 30 px is 1.25 units, between the face's edge at 1 and the frame's at 1.5.
  EXPECT_PRED2(Near, pic.At(kCx + kPxPerUnit + kPxPerUnit / 4, kCy), kYellow);
  EXPECT_PRED2(Near, pic.At(kCx + 2 * kPxPerUnit, kCy), kBackground);

  mr->materials.resize(1);  // a submesh without a material is not drawn
  pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx + kPxPerUnit + kPxPerUnit / 4, kCy), kBackground);
}

struct MirrorCase {
  const char* what;
  Vector3 scale, euler;
  Rgba left;  // quad's screen-left half
};

// The sample lies up and to the left of the centre, where an unturned quad shows red. One flip, by
// scale or by turning, brings green there; both together cancel out. A negative scale reverses the
// triangles' winding and a half turn shows the back, so neither may be culled away.
TEST_F(RendererTest, MirroredAndTurnedObjectsStillShow) {
  const MirrorCase cases[] = {
      {"plain", {4, 4, 1}, {0, 0, 0}, kRed},
      {"negative x scale", {-4, 4, 1}, {0, 0, 0}, kGreen},
      {"turned 180 about y", {4, 4, 1}, {0, 180, 0}, kGreen},
      {"turned and mirrored", {-4, 4, 1}, {0, 180, 0}, kRed},
  };
  auto quad = test::MakeQuad("q", {0, 0, 0}, {4, 4, 1},
                             test::MakeMaterial("Unlit", Checker(TextureWrap::Clamp)));
  for (const MirrorCase& c : cases) {
    quad->transform()->SetLocalScale(c.scale);
    quad->transform()->SetLocalEulerAngles(c.euler);
    auto pic = Shoot();
    EXPECT_PRED2(Near, pic.At(kCx - kPxPerUnit, kCy - kPxPerUnit), c.left) << c.what;
  }
}

TEST_F(RendererTest, OnlyActiveEnabledRenderersDraw) {
  auto parent = GameObject::Create("parent");
  auto quad =
      test::MakeQuad("q", {0, 0, 0}, {2, 2, 1}, test::MakeMaterial("Unlit", nullptr, {1, 0, 0, 1}));
  quad->transform()->SetParent(parent->transform());
  auto mr = quad->GetComponent<MeshRenderer>();

  // Shows the quad first, so that a background pixel later is due to the switch and not to a quad
  // that never drew.
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), kRed);
  parent->SetActive(false);
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), kBackground);
  parent->SetActive(true);
  mr->SetEnabled(false);
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), kBackground);
  mr->SetEnabled(true);
  quad->GetComponent<MeshFilter>()->mesh.reset();
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), kBackground);
}

// The first shot puts the texture and the mesh on the GPU, so the later shots show the edits only
// if the renderer sees the counters change and uploads again.
TEST_F(RendererTest, EditsShowAfterTheVersionBump) {
  auto tex = Texture::Solid(2, 2, 0xff0000ffu);
  auto quad = test::MakeQuad("q", {0, 0, 0}, {2, 2, 1}, test::MakeMaterial("Unlit", tex));
  Mesh& mesh = *quad->GetComponent<MeshFilter>()->mesh;
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), kRed);

  for (size_t i = 0; i < tex->pixels.size(); i += 4) tex->pixels[i + 2] = 255;  // magenta
  ++tex->version;
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), (Rgba{255, 0, 255}));

  for (auto& v : mesh.vertices) v.x += 1;  // a quad width (2 world units) to the right
  ++mesh.version;
  auto pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx, kCy), kBackground);
  // The vertices now run from 0.5 to 1.5, doubled by the scale to 1 to 3 units; the sample at 2
  // units is in the part still on screen, which ends at 2.25.
  EXPECT_PRED2(Near, pic.At(kCx + 2 * kPxPerUnit, kCy), (Rgba{255, 0, 255}));
}

TEST_F(RendererTest, SpriteIsItsSizeOverPixelsPerUnitAndTinted) {
  auto tex = Texture::Solid(48, 24, 0xffffffffu);
  auto go = GameObject::Create("sprite");
  auto sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::FromTexture(tex, 24);  // 2 x 1 units
  sr->color = {0, 0, 1, 1};
  auto pic = Shoot();
  EXPECT_PRED2(Near, pic.At(kCx + kPxPerUnit - 2, kCy), kBlue);
  EXPECT_PRED2(Near, pic.At(kCx + kPxPerUnit + 2, kCy), kBackground);
  EXPECT_PRED2(Near, pic.At(kCx, kCy - kPxPerUnit / 2 + 2), kBlue);
  EXPECT_PRED2(Near, pic.At(kCx, kCy - kPxPerUnit / 2 - 2), kBackground);
}

// The background colour belongs to the camera, so without one the frame is black and the quad is
// not drawn. The fixture's camera_ still holds a reference; that must not keep the destroyed
// camera in use.
TEST_F(RendererTest, NoCameraGivesABlackFrame) {
  test::MakeQuad("q", {0, 0, 0}, {2, 2, 1}, test::MakeMaterial("Unlit", nullptr));
  Destroy(camera_);
  engine_.Frame(1.0 / 60, 1.0 / 60);
  ASSERT_EQ(Camera::main(), nullptr);
  EXPECT_PRED2(Near, Shoot().At(kCx, kCy), (Rgba{0, 0, 0}));
}

// A piece shadow lies down and to the right and fades over a few pixels; it needs a full-size
// view, since its reach is given in pixels of a 1200 px high screen.
struct ShadowCase {
  float shadow;
  int dx;  // pixels right of the piece's right edge, at mid height
  int expected;
};

// A quarter of black over white leaves 0.75 * 255 = 191.25. Doubling _Shadow doubles the
// distances, so the value found at dx 4 with 1 is expected at dx 8 with 2.
TEST(RendererShadow, SoftShadowDownAndRight) {
  Engine engine;
  auto host = CreateHeadlessHost(HostOptions{true, 540, 1200});
  host->PumpEvents(engine);
  test::MakeCamera({1, 1, 1, 1});
  // One unit is 120 px; the piece's right edge is at x = 330 and its left at 210.
  auto piece = test::MakeQuad("piece", {0, 0, 0}, {1, 1, 1},
                              test::MakeMaterial("Piece", Texture::Solid(2, 2, 0xff0000ffu)));
  // One instance serves the whole loop: SetFloat changes it in place, and the next picture must
  // show the new value without a version bump.
  auto mat = piece->GetComponent<MeshRenderer>()->material();
  const ShadowCase cases[] = {
      {1, 1, 191},  // under all three taps: 25 % black
      {1, 4, 232},  // under the farthest tap only
      {1, 6, 255},  // past the shadow
      {0, 1, 255},  // switched off
      {2, 8, 232},  // a held piece's shadow reaches twice as far
      {2, 11, 255},
  };
  for (const ShadowCase& c : cases) {
    mat->SetFloat("_Shadow", c.shadow);
    auto pic = test::Shoot(*host, engine, "renderer_shadow");
    EXPECT_NEAR(pic.At(330 + c.dx, 600).g, c.expected, 3)
        << "_Shadow " << c.shadow << " dx " << c.dx;
    EXPECT_EQ(pic.At(209, 600).g, 255) << "no shadow to the left";
    EXPECT_PRED2(Near, pic.At(270, 600), kRed) << "the piece covers its shadow";
  }
}

TEST(RendererContext, GpuCopiesSurviveTheirContext) {
  Engine engine;
  test::MakeCamera();
  auto quad = test::MakeQuad("q", {0, 0, 0}, {2, 2, 1},
                             test::MakeMaterial("Unlit", Texture::Solid(2, 2, 0x00ff00ffu)));
  for (int round = 0; round < 2; ++round) {
    // Each host brings a new context; the mesh and texture uploaded in the first are stale in
    // the second and must be made again, not reused.
    auto host = CreateHeadlessHost(HostOptions{true, kW, kH});
    host->PumpEvents(engine);
    EXPECT_PRED2(Near, test::Shoot(*host, engine, "renderer_ctx").At(kCx, kCy), kGreen)
        << "round " << round;
  }
  // The mesh and texture are freed here, after their context: nothing may touch GL.
}

TEST(RendererContext, ShadersBuildForGles3) {
  Engine engine;
  engine.SetScreenSize(kW, kH);
  test::MakeCamera();
  test::MakeQuad("q", {0, 0, 0}, {2, 2, 1},
                 test::MakeMaterial("Piece", Texture::Solid(2, 2, 0x0000ffffu)));
  GlWindowOptions o;
  o.visible = false;
  o.gles = true;
  o.videoDriver = "offscreen";
  std::string error;
  auto window = GlWindow::Open(o, &error);
  if (!window) GTEST_SKIP() << "no GLES 3 context here: " << error;
  {
    // The inner block ends the renderers before the window, and with it the context, goes away.
    Renderer renderer(true);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer.RenderToPixels(kW, kH, &px, &error)) << error;
    const uint8_t* c = &px[(static_cast<size_t>(kCy) * kW + kCx) * 4];
    EXPECT_PRED2(Near, (Rgba{c[0], c[1], c[2]}), kBlue);
    const uint8_t* corner = &px[0];
    EXPECT_PRED2(Near, (Rgba{corner[0], corner[1], corner[2]}), kBackground);

    // The first renderer is still alive here, so a second one must report itself unusable and give
    // the reason.
    Renderer second(true);
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error().find("[render.second-renderer]"), std::string::npos);
  }
}

}  // namespace
}  // namespace engine
