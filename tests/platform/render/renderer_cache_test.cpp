/*
 * Checks that a renderer which keeps its world picture between frames gives the same pixels as one
 * that draws everything anew. The fixture opens a hidden window, builds a grid of overlapping
 * quads and renders the scene with the cache on or off through Render. One test applies a table of
 * scene changes in turn and also limits how many draws the cached frame may take; the other
 * renders an unchanged scene and expects no draws.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/host/sdl/gl_window.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"

namespace engine {
namespace {

constexpr int kW = 135, kH = 300;

// The kept world picture must never show anything a full redraw would not: after each kind of
// change, the cached frame is compared byte for byte with a frame drawn from scratch.
class WorldCacheTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine_.SetScreenSize(kW, kH);
    GlWindowOptions o;
    o.visible = false;
    o.videoDriver = "offscreen";
    std::string error;
    window_ = GlWindow::Open(o, &error);
    ASSERT_TRUE(window_) << error;
    renderer_ = std::make_unique<Renderer>();
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    test::MakeCamera();
    picture_ = Texture::FromRGBA(4, 4, [] {
      std::vector<uint8_t> px(64);
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37);
      return px;
    }());
    // Six columns by four rows: columns are 0.6 apart and quads 1.1 wide, so neighbours in a row
    // overlap and a change to one piece also affects what is seen of others. Each piece gets
    // materials of its own, but all show picture_.
    for (int i = 0; i < 24; ++i) {
      auto mat = test::MakeMaterial("Piece", picture_);
      mat->mainTextureScale = {0.5f, 0.5f};
      mat->mainTextureOffset = {0.1f * (i % 5), 0.1f * (i / 5)};
      auto q = test::MakeQuad("piece", {-1.5f + 0.6f * (i % 6), -3 + 1.4f * (i / 6), 0},
                              {1.1f, 1.1f, 1}, mat);
      q->GetComponent<MeshRenderer>()->materials.push_back(
          test::MakeMaterial("Unlit", nullptr, {1, 1, 0.8f, 0.7f}));
      // Orders run from 0 to 2, so 10 and -1 in the change table put a piece above and below all
      // the others.
      q->GetComponent<MeshRenderer>()->sortingOrder = i % 3;
      pieces_.push_back(q);
    }
  }
  void TearDown() override {
    // The renderer goes first, while the window whose context it draws in still exists.
    renderer_.reset();
    window_.reset();
  }

  std::vector<uint8_t> Render(bool cached) {
    renderer_->SetWorldCache(cached);
    std::vector<uint8_t> px;
    std::string error;
    EXPECT_TRUE(renderer_->RenderToPixels(kW, kH, &px, &error)) << error;
    return px;
  }

  // Public, because the table's lambdas reach these through a WorldCacheTest&, which protected
  // access would not allow.
  Engine engine_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  TexturePtr picture_;
  std::vector<Ref<GameObject>> pieces_;
};

struct Change {
  const char* what;
  std::function<void(WorldCacheTest&)> apply;
  int mostDraws;  // renderer draws the frame may take; 0: redrawn whole
};

// The changes add up on one scene, so their order matters: "show it again" needs the piece hidden
// just before.
TEST_F(WorldCacheTest, EveryKindOfChangeMatchesAFullRedraw) {
  auto mr = [](WorldCacheTest& t, int i) { return t.pieces_[i]->GetComponent<MeshRenderer>(); };
  const Change changes[] = {
      {"nothing", [](WorldCacheTest&) {}, 16},
      {"move a piece",
       [](WorldCacheTest& t) {
         t.pieces_[7]->transform()->SetPosition({0.3f, 0.2f, 0});
       },
       16},
      {"light up a piece low in the order",
       [&](WorldCacheTest& t) { mr(t, 0)->material()->SetFloat("_LightUp", 0.4f); }, 16},
      {"lift a piece's shadow",
       [&](WorldCacheTest& t) { mr(t, 9)->material()->SetFloat("_Shadow", 2.5f); }, 16},
      {"bring a piece to the top", [&](WorldCacheTest& t) { mr(t, 3)->sortingOrder = 10; }, 16},
      {"send it back under", [&](WorldCacheTest& t) { mr(t, 3)->sortingOrder = -1; }, 16},
      {"hide a piece", [](WorldCacheTest& t) { t.pieces_[12]->SetActive(false); }, 16},
      {"show it again", [](WorldCacheTest& t) { t.pieces_[12]->SetActive(true); }, 16},
      {"destroy a piece",
       [](WorldCacheTest& t) {
         Destroy(t.pieces_[15]);
         t.engine_.Frame(1.0 / 60, 1.0 / 60);
       },
       16},
      {"add a sprite",
       [](WorldCacheTest&) {
         auto go = GameObject::Create("sprite");
         go->transform()->SetPosition({1, 1, 0});
         auto sr = go->AddComponent<SpriteRenderer>();
         sr->sprite = Sprite::FromTexture(Texture::Solid(30, 30, 0x3080ffc0u), 30);
       },
       16},
      {"edit a mesh",
       [](WorldCacheTest& t) {
         Mesh& m = *t.pieces_[20]->GetComponent<MeshFilter>()->mesh;
         m.vertices[2].x += 0.7f;
         ++m.version;
       },
       16},
      {"recolour the shared rim of one piece",
       [&](WorldCacheTest& t) {
         mr(t, 5)->materials[1]->color = {0, 0, 1, 1};
       },
       16},
      // Every piece changes, but they cover under half the view: still redrawn in rectangles.
      {"change the picture everyone shows",
       [](WorldCacheTest& t) {
         // Byte 5 is the green of the second pixel: 5 * 37 = 185 becomes 255.
         t.picture_->pixels[5] = 255;
         ++t.picture_->version;
       },
       40},
      {"move the camera",
       [](WorldCacheTest&) {
         Camera::main()->transform()->SetPosition({0.2f, 0, -10});
       },
       0},
  };
  // Fills the cache, so that the first entry, which changes nothing, has a kept picture to reuse.
  Render(true);
  for (const Change& c : changes) {
    c.apply(*this);
    auto cached = Render(true);
    // Copied now, since the uncached render below is a frame too and would replace the figures.
    const auto stats = renderer_->lastFrameStats();
    auto full = Render(false);
    ASSERT_EQ(cached.size(), full.size());
    size_t differing = 0;
    for (size_t i = 0; i < cached.size(); ++i) differing += cached[i] != full[i];
    EXPECT_EQ(differing, 0u) << c.what;
    // Holds both ways: an entry with a limit of 0 must redraw whole, the others must not.
    EXPECT_EQ(stats.worldFull, c.mostDraws == 0) << c.what;
    if (c.mostDraws > 0) {
      EXPECT_LE(stats.worldDrawn, c.mostDraws) << c.what;
    }
  }
}

TEST_F(WorldCacheTest, AStillSceneDrawsNothingTwice) {
  Render(true);
  Render(true);
  EXPECT_EQ(renderer_->lastFrameStats().worldDrawn, 0);
  EXPECT_EQ(renderer_->lastFrameStats().draws, 0);
  // The kept picture is shown, not an empty one.
  auto still = Render(true);
  EXPECT_EQ(still, Render(false));
}

}  // namespace
}  // namespace engine
