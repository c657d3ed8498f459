// Renders the MeshDemo scene headless and checks what a player sees: assembled generated pieces
// form the picture with nothing missing or doubled along their edges, and spread apart they show
// their knobs and sockets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "board/generated_piece_shader.h"
#include "board/piece_generator.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_test_scene.h"
#include "scenes/scene_setup.h"
#include "support/game_scene_fixture.h"

namespace {

using engine::Vector3;
using engine::test::Picture;
using engine::test::Rgba;
using S = GeneratedPieceShader;

constexpr int kW = 540, kH = 1200;

// Mean of each channel over a rectangle of pixels (clipped to the picture).
std::array<double, 3> Mean(const Picture& p, double x0, double y0, double w, double h) {
  std::array<double, 3> sum{};
  int n = 0;
  for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h); ++y)
    for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + w); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const Rgba c = p.At(x, y);
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
      ++n;
    }
  for (double& s : sum) s /= n ? n : 1;
  return sum;
}

}  // namespace

class MeshDemoRenderTest : public GameSceneTest {
 protected:
  void Show(int rows, bool assembled, engine::Vector4 background) {
    engine_->SetScreenSize(kW, kH);
    SetUpMeshDemo({rows, assembled});
    engine_->LoadSceneNow("MeshDemo");
    RunFrames(1);
    engine::Camera::main()->backgroundColor = background;
    gen_ = engine::GameObject::Find("PieceGenerator")->GetComponent<PieceGenerator>();
    ASSERT_TRUE(gen_);
    ASSERT_EQ(gen_->pieceArray.size(), static_cast<size_t>(rows));
  }

  Picture Shoot() {
    RunFrames(1);
    return engine::test::Shoot(*host_, *engine_, "mesh_demo");
  }

  // The pixel (column, row from the top) under a world point.
  std::pair<int, int> PixelAt(Vector3 world) const {
    const Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return {static_cast<int>(std::floor(s.x)), kH - 1 - static_cast<int>(std::floor(s.y))};
  }
  Rgba At(const Picture& p, Vector3 world) const {
    auto [x, y] = PixelAt(world);
    return p.At(x, y);
  }
  Vector3 CellCentre(int j, int i) const { return gen_->pieceArray[j][i]->transform()->position(); }
  glm::vec4 Sides(int j, int i) const { return gen_->pieceMeshArray[j][i]->colors[0]; }
  void SetSides(int j, int i, glm::vec4 sides) {
    engine::Mesh& m = *gen_->pieceMeshArray[j][i];
    m.colors.assign(m.colors.size(), sides);
    ++m.version;
  }

  // Screen rectangle of the board (left, top, right, bottom pixels), `inset` pixels inside.
  std::array<int, 4> BoardRect(int inset) const {
    const int n = gen_->rowCount;
    auto [x0, y0] = PixelAt(CellCentre(0, n - 1) + Vector3(-0.5f, 0.5f, 0));
    auto [x1, y1] = PixelAt(CellCentre(n - 1, 0) + Vector3(0.5f, -0.5f, 0));
    return {x0 + inset, y0 + inset, x1 - inset, y1 - inset};
  }

  // Mean difference (0..255) between blocks of a third of a cell of the shot's board and of the
  // picture shifted by `dx` cells.
  double CompareWithPicture(const Picture& shot, const Picture& picture, int dx) const {
    const int n = gen_->rowCount;
    const auto [x0, y0, x1, y1] = BoardRect(0);
    const int blocks = 3 * n;
    const double bw = double(x1 - x0) / blocks, bh = double(y1 - y0) / blocks;
    const double pw = double(picture.width) / blocks, ph = double(picture.height) / blocks;
    double sum = 0;
    int count = 0;
    for (int by = 0; by < blocks; ++by)
      for (int bx = 0; bx + 3 * dx < blocks; ++bx) {
        // A block's outer pixels may hold the board's antialiased edge: keep to its middle.
        const auto a = Mean(shot, x0 + bx * bw + 1, y0 + by * bh + 1, bw - 2, bh - 2);
        const auto b = Mean(picture, (bx + 3 * dx) * pw, by * ph, pw, ph);
        for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
        count += 3;
      }
    return sum / count;
  }

  // Pixels inside the board that lie in a solid patch (the pixel and those two pixels away in
  // every direction) which `bad` says is wrong. Antialiased seams are a pixel or two wide and
  // never make such a patch.
  int SolidPatches(const Picture& shot, const std::function<bool(Rgba)>& bad) const {
    const auto [x0, y0, x1, y1] = BoardRect(3);
    int found = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        bool all = true;
        for (int dy = -2; dy <= 2 && all; dy += 2)
          for (int dx = -2; dx <= 2 && all; dx += 2) all = bad(shot.At(x + dx, y + dy));
        found += all;
      }
    return found;
  }

  std::unique_ptr<engine::Host> host_ = engine::CreateHeadlessHost({true, kW, kH, "test"});
  engine::Ref<PieceGenerator> gen_;
};

TEST_F(MeshDemoRenderTest, AssembledPiecesFormThePicture) {
  Show(10, true, {0.2f, 0.16f, 0.13f, 1});
  const Picture shot = Shoot();
  const Picture picture =
      engine::test::ReadPng(std::string(PUZZLE_ASSETS_DIR) + "/pictures/default.png");
  ASSERT_GT(picture.width, 0);
  const double same = CompareWithPicture(shot, picture, 0);
  const double shifted = CompareWithPicture(shot, picture, 1);
  EXPECT_LT(same, 4.0) << "the pieces do not form the picture";
  EXPECT_GT(shifted, same * 3) << "a window one cell off matches as well: the test sees nothing";
}

TEST_F(MeshDemoRenderTest, AssembledNeighboursNeitherOverlapNorLeaveGaps) {
  // White pieces at half cover over black: one piece reads 128, two 191, none 0.
  Show(8, true, {0, 0, 0, 1});
  auto material = gen_->piecePrefab->GetComponent<engine::MeshRenderer>()->sharedMaterial();
  material->mainTexture = nullptr;
  material->color = {1, 1, 1, 0.5f};
  auto doubled = [](Rgba c) { return c.r > 160; };
  auto missing = [](Rgba c) { return c.r < 96; };
  Picture shot = Shoot();
  EXPECT_EQ(SolidPatches(shot, doubled), 0) << "pieces overlap";
  EXPECT_EQ(SolidPatches(shot, missing), 0) << "pieces leave a gap";
  const auto [x0, y0, x1, y1] = BoardRect(0);
  // Seams are covered by both pieces for a pixel at most.
  EXPECT_NEAR(Mean(shot, x0, y0, x1 - x0, y1 - y0)[0], 128, 6) << "covered once";

  // The test sees a knob meeting a knob, and a socket a socket.
  glm::vec4 a = Sides(3, 3), b = Sides(4, 3);
  a.g = b.r = S::kKnob;
  SetSides(3, 3, a);
  SetSides(4, 3, b);
  a = Sides(5, 5), b = Sides(5, 6);
  a.b = b.a = S::kSocket;
  SetSides(5, 5, a);
  SetSides(5, 6, b);
  shot = Shoot();
  EXPECT_GT(SolidPatches(shot, doubled), 20);
  EXPECT_GT(SolidPatches(shot, missing), 20);
}

TEST_F(MeshDemoRenderTest, SpreadPiecesShowTheirKnobsAndSockets) {
  const Rgba magenta{255, 0, 255};
  Show(6, false, {1, 0, 1, 1});
  const Picture shot = Shoot();
  auto background = [&](Vector3 at) { return engine::test::Near(At(shot, at), magenta); };
  const int n = gen_->rowCount;
  int knobs = 0, sockets = 0;
  // Every inner edge, across x then across y: the piece below and the one above the edge.
  for (int axis = 0; axis < 2; ++axis)
    for (int j = 0; j + (axis == 0) < n; ++j)
      for (int i = 0; i + (axis == 1) < n; ++i) {
        const int j2 = j + (axis == 0), i2 = i + (axis == 1);
        SCOPED_TRACE(testing::Message()
                     << "edge of " << j << ", " << i << " toward " << j2 << ", " << i2);
        const Vector3 out = axis == 0 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 along = axis == 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
        const float lowCode = axis == 0 ? Sides(j, i).g : Sides(j, i).b;
        const Vector3 lowEdge = CellCentre(j, i) + 0.5f * out;
        const Vector3 highEdge = CellCentre(j2, i2) - 0.5f * out;
        const Vector3 gapMiddle = 0.5f * (lowEdge + highEdge);
        // The knob sticks out into the gap; beside it the gap is empty.
        EXPECT_FALSE(background(gapMiddle)) << "no knob in the gap";
        EXPECT_TRUE(background(gapMiddle + 0.3f * along)) << "the gap beside the knob is filled";
        // The socket is a hole in its own piece, as deep as the knob is long.
        const bool lowHasKnob = lowCode == S::kKnob;
        const Vector3 socketEdge = lowHasKnob ? highEdge : lowEdge;
        const Vector3 into = lowHasKnob ? out : -out;
        EXPECT_TRUE(background(socketEdge + S::kHeadAt * into)) << "no socket";
        EXPECT_FALSE(background(socketEdge + 0.5f * S::kReach * into + 0.3f * along))
            << "the socket's piece is missing beside it";
        (lowHasKnob ? knobs : sockets)++;
      }
  EXPECT_GT(knobs, 0);
  EXPECT_GT(sockets, 0);
}
