// Renders boards headless and compares what a player sees with the picture.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>

#include "board/board_geometry.h"
#include "board/common_ultilities.h"
#include "board/piece_shape_generator.h"
#include "controls/player_controller.h"
#include "game/game_scene.h"
#include "platform/host/host.h"
#include "platform/host/sdl/gl_window.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "support/game_scene_fixture.h"

using engine::Vector3;

namespace {

struct Png {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* d = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!d) return false;
    rgb.assign(d, d + w * h * 3);
    stbi_image_free(d);
    return true;
  }
  const uint8_t* At(int x, int y) const { return &rgb[(y * w + x) * 3]; }
};

// How far, on average, the pixels on lines through the board differ from those `apart` pixels
// to either side of them (0..255, mean of red, green and blue). The lines are the cells' edges
// (at 0), or lines half a cell from them (at 0.5) where no piece has an edge.
double LineContrast(const std::vector<uint8_t>& rgba, int w, Vector3 s0, Vector3 s1, int cells,
                    double at, int apart) {
  const int h = static_cast<int>(rgba.size() / 4 / w);
  const double left = s0.x, top = h - s0.y, size = (s1.x - s0.x) / cells;
  auto value = [&](int x, int y, int c) { return double(rgba[(size_t(y) * w + x) * 4 + c]); };
  double sum = 0;
  long n = 0;
  for (int vertical = 0; vertical < 2; ++vertical)
    for (int k = 1; k < cells; ++k) {
      const int line = static_cast<int>(std::lround((vertical ? left : top) + (k + at) * size));
      const int from = static_cast<int>((vertical ? top : left) + apart),
                to = static_cast<int>((vertical ? top : left) + cells * size - apart);
      for (int t = from; t < to; ++t)
        for (int c = 0; c < 3; ++c) {
          auto px = [&](int across) {
            return vertical ? value(line + across, t, c) : value(t, line + across, c);
          };
          sum += std::abs(px(0) - 0.5 * (px(-apart) + px(apart)));
          ++n;
        }
    }
  return n ? sum / n : 255.0;
}

}  // namespace

class BoardRenderTest : public GameSceneTest {
 protected:
  void PlaceAllHome() {
    engine::Transform* boardNode = GameScene::BoardNode();
    const float r = CommonUltilities::GetPuzzleRatio(static_cast<int>(board().size.x));
    for (const auto& go : board().defaultPieces) {
      auto pc = go->GetComponent<PuzzleController>();
      go->transform()->SetParent(boardNode, true);
      go->transform()->SetLocalEulerAngles({0, 180, 0});
      pc->SetScalePuzzle(r);
      pc->isInScroll = false;
      pc->SetToRightPos();
    }
    board().lineBoard->gameObject()->SetActive(false);  // lines are drawn over the picture
  }

  // Mean absolute difference (0..255) between the board region of the screenshot and the
  // picture shifted by (dx, dy) cells.
  // The board's top-left and bottom-right corners in screen pixels (y up).
  void BoardCorners(Vector3& s0, Vector3& s1) {
    const engine::Camera* cam = engine::Camera::main();
    const int X = static_cast<int>(board().size.x);
    auto first = Piece(0, 0), last = Piece(X - 1, X - 1);
    const float cell = board_geometry::kBoardExtent * board_geometry::kBoardScale / X;
    // Cell centres in the world, then the board's corners.
    auto centre = [&](const engine::Ref<PuzzleController>& pc) {
      return pc->transform()->TransformPoint(Vector3(PieceShapeCentre(), 0));
    };
    s0 = cam->WorldToScreenPoint(centre(first) + Vector3(-cell / 2, cell / 2, 0));
    s1 = cam->WorldToScreenPoint(centre(last) + Vector3(cell / 2, -cell / 2, 0));
  }

  double Compare(const Png& shot, const Png& picture, int dx = 0, int dy = 0) {
    const int X = static_cast<int>(board().size.x);
    Vector3 s0, s1;
    BoardCorners(s0, s1);
    const int x0 = static_cast<int>(std::ceil(s0.x)) + 3, x1 = static_cast<int>(s1.x) - 3;
    const int y0 = shot.h - static_cast<int>(s0.y) + 3,
              y1 = shot.h - static_cast<int>(std::ceil(s1.y)) - 3;
    EXPECT_GT(x1 - x0, 100);
    EXPECT_GT(y1 - y0, 100);
    // Compare the mean colour of blocks of a third of a cell: sampling noise and the thin rims
    // wash out, a wrong window does not.
    const int blocks = 3 * X;
    double sum = 0;
    long n = 0;
    const double bw = double(x1 - x0) / blocks, bh = double(y1 - y0) / blocks;
    const double pw = double(picture.w) / blocks, ph = double(picture.h) / blocks;
    auto mean = [](const Png& img, double fx, double fy, double w, double h, double out[3]) {
      out[0] = out[1] = out[2] = 0;
      int count = 0;
      for (int y = int(fy); y < int(fy + h); ++y)
        for (int x = int(fx); x < int(fx + w); ++x) {
          if (x < 0 || y < 0 || x >= img.w || y >= img.h) continue;
          for (int c = 0; c < 3; ++c) out[c] += img.At(x, y)[c];
          ++count;
        }
      for (int c = 0; c < 3; ++c) out[c] /= count ? count : 1;
    };
    // The crop lost 3 pixels a side; picture blocks are taken over the same fraction.
    const double fx0 = (x0 - s0.x) / (s1.x - s0.x), fy0 = (y0 - (shot.h - s0.y)) / (s0.y - s1.y);
    const double fx1 = (x1 - s0.x) / (s1.x - s0.x), fy1 = (y1 - (shot.h - s0.y)) / (s0.y - s1.y);
    for (int by = 0; by < blocks; ++by)
      for (int bx = 0; bx < blocks; ++bx) {
        double a[3], b[3];
        mean(shot, x0 + bx * bw, y0 + by * bh, bw, bh, a);
        const double u = fx0 + (fx1 - fx0) * bx / blocks + double(dx) / X;
        const double v = fy0 + (fy1 - fy0) * by / blocks + double(dy) / X;
        if (u < 0 || v < 0 || u + 1.0 / blocks > 1.0001 || v + 1.0 / blocks > 1.0001) continue;
        mean(picture, u * picture.w, v * picture.h, pw * (fx1 - fx0), ph * (fy1 - fy0), b);
        for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
        n += 3;
      }
    return n ? sum / n : 255.0;
  }

  static engine::Vector2 PieceShapeCentre();

  void RenderAndCompare(const std::string& name) {
    auto host = engine::CreateHeadlessHost({true, 1080, 2400, "test"});
    RunFrames(2);
    const std::string path = dataDir_ + "/" + name + ".png";
    std::string err;
    ASSERT_TRUE(host->Screenshot(*engine_, path, &err)) << err;
    Png shot, picture;
    ASSERT_TRUE(shot.Load(path));
    ASSERT_TRUE(picture.Load(std::string(PUZZLE_ASSETS_DIR) + "/pictures/default.png"));
    const double same = Compare(shot, picture);
    const double shifted = Compare(shot, picture, 1, 0);
    // Rims left on the seams alone come to about 3.5.
    EXPECT_LT(same, 1.5) << "the pieces do not form the picture";
    EXPECT_GT(shifted, same * 2) << "a window one cell off matches as well: the test sees nothing";
  }

  // Frames drawn by a renderer of the test's own, so that pieces can be drawn both ways.
  struct Frames {
    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
    int w = 0, h = 0;
    std::vector<uint8_t> Draw(bool quads) {
      renderer->SetPieceQuads(quads);
      std::vector<uint8_t> rgba;
      std::string err;
      EXPECT_TRUE(renderer->RenderToPixels(w, h, &rgba, &err)) << err;
      return rgba;
    }
  };
  ::testing::AssertionResult OpenFrames(Frames& f) {
    engine::GlWindowOptions o;
    o.visible = false;
    o.videoDriver = "offscreen";
    std::string err;
    f.window = engine::GlWindow::Open(o, &err);
    if (!f.window) return ::testing::AssertionFailure() << err;
    f.renderer = std::make_unique<engine::Renderer>();
    if (!f.renderer->ok()) return ::testing::AssertionFailure() << f.renderer->error();
    f.w = engine_->screenWidth();
    f.h = engine_->screenHeight();
    return ::testing::AssertionSuccess();
  }
};

namespace {

// Where `shot` differs from `bare` (the same frame without pieces) by more than `threshold` in
// some channel.
std::vector<char> Footprint(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& bare,
                            int threshold) {
  std::vector<char> f(shot.size() / 4, 0);
  for (size_t i = 0; i < f.size(); ++i)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(shot[i * 4 + c]) - int(bare[i * 4 + c])) > threshold) f[i] = 1;
  return f;
}

// The first pixel of `inner` farther than `margin` pixels from every pixel of `outer`, as
// "x,y"; empty when there is none.
std::string Outside(const std::vector<char>& inner, const std::vector<char>& outer, int w, int h,
                    int margin) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inner[y * w + x]) continue;
      bool near = false;
      for (int v = std::max(0, y - margin); v <= std::min(h - 1, y + margin) && !near; ++v)
        for (int u = std::max(0, x - margin); u <= std::min(w - 1, x + margin) && !near; ++u)
          near = outer[v * w + u];
      if (!near) return std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

}  // namespace

#include "board/piece_shape_generator.h"
engine::Vector2 BoardRenderTest::PieceShapeCentre() { return PieceShapeGenerator::CellCentre(); }

TEST_F(BoardRenderTest, PiecesAtHomeFormThePicture) {
  StartGame(10);
  PlaceAllHome();
  RenderAndCompare("normal");
}

TEST_F(BoardRenderTest, TurnedPiecesTurnedBackFormThePicture) {
  StartGame(8, true);
  // Every piece was turned in the tray; turn each by further quarters, then home and upright.
  for (const auto& go : board().pieces) go->transform()->Rotate({0, 0, 90});
  PlaceAllHome();
  RenderAndCompare("rotated");
}

// A quad reaches past its piece by the shadow's offset, which in the tray, where pieces are
// small, is many texels of the outline atlas: nothing but the piece and its shadow may show
// there. The meshes say where that is.
TEST_F(BoardRenderTest, PieceQuadsDrawWhereTheirMeshesDraw) {
  StartGame(8, true);
  RunFrames(2);
  Frames f;
  ASSERT_TRUE(OpenFrames(f));
  const std::vector<uint8_t> meshes = f.Draw(false), quads = f.Draw(true);
  for (const auto& go : board().defaultPieces) go->SetActive(false);
  const std::vector<uint8_t> bare = f.Draw(true);
  // Clear changes of one against any change, however faint, of the other, give or take the
  // edges' smoothing.
  const std::vector<char> meshesAny = Footprint(meshes, bare, 3),
                          meshesClear = Footprint(meshes, bare, 24),
                          quadsAny = Footprint(quads, bare, 3),
                          quadsClear = Footprint(quads, bare, 24);
  int shown = 0;
  for (char c : meshesClear) shown += c;
  ASSERT_GT(shown, 10000) << "no pieces in sight";
  EXPECT_EQ(Outside(quadsClear, meshesAny, f.w, f.h, 2), "") << "the quads draw beside a piece";
  EXPECT_EQ(Outside(meshesClear, quadsAny, f.w, f.h, 2), "") << "the quads leave out a piece";
}

// With every piece home nothing marks where one piece meets the next: the cells' edges look
// like any other line through the picture. The pieces drawn as meshes, with every rim, show the
// measure sees seams.
TEST_F(BoardRenderTest, PiecesAtHomeShowNoSeams) {
  StartGame(10);
  PlaceAllHome();
  RunFrames(2);
  Frames f;
  ASSERT_TRUE(OpenFrames(f));
  Vector3 s0, s1;
  BoardCorners(s0, s1);
  const int X = static_cast<int>(board().size.x);
  const std::vector<uint8_t> quads = f.Draw(true), meshes = f.Draw(false);
  // Four pixels either side: past a rim, close enough that the picture changes little.
  const double seams = LineContrast(quads, f.w, s0, s1, X, 0.0, 4);
  const double plain = LineContrast(quads, f.w, s0, s1, X, 0.5, 4);
  EXPECT_LT(seams, plain + 1.0) << "the pieces' edges show";
  EXPECT_GT(LineContrast(meshes, f.w, s0, s1, X, 0.0, 4),
            LineContrast(meshes, f.w, s0, s1, X, 0.5, 4) + 5.0)
      << "rims on every edge do not show: the test sees nothing";
}
