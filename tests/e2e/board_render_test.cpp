// Renders boards headless and compares what a player sees with the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <stb/stb_image.h>

#include "board/common_ultilities.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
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

}  // namespace

class BoardRenderTest : public GameSceneTest {
 protected:
  void PlaceAllHome() {
    auto gm = GameManager::Instance();
    engine::Transform* boardNode = gm->playerController->boardPuzzle.get();
    const float r = CommonUltilities::GetPuzzleRatio(static_cast<int>(board().size.x));
    for (const auto& go : board().defaultPieces) {
      auto pc = go->GetComponent<PuzzleController>();
      go->transform()->SetParent(boardNode, true);
      go->transform()->SetLocalEulerAngles({0, 180, 0});
      go->transform()->SetLocalPosition(pc->rightPos);
      pc->SetScalePuzzle(r);
      pc->isInScroll = false;
      pc->isInRightPos = true;
    }
    board().lineBoard->gameObject()->SetActive(false);  // lines are drawn over the picture
  }

  // Mean absolute difference (0..255) between the board region of the screenshot and the
  // picture shifted by (dx, dy) cells.
  double Compare(const Png& shot, const Png& picture, int dx = 0, int dy = 0) {
    const engine::Camera* cam = engine::Camera::main();
    const int X = static_cast<int>(board().size.x);
    auto first = Piece(0, 0), last = Piece(X - 1, X - 1);
    engine::Transform* boardNode = first->transform()->parent();
    const float cell = 4.454149f / X;
    // Cell centres in the world, then the board's corners.
    auto centre = [&](const engine::Ref<PuzzleController>& pc) {
      return pc->transform()->TransformPoint(Vector3(PieceShapeCentre(), 0));
    };
    (void)boardNode;
    Vector3 tl = centre(first) + Vector3(-cell / 2, cell / 2, 0);
    Vector3 br = centre(last) + Vector3(cell / 2, -cell / 2, 0);
    Vector3 s0 = cam->WorldToScreenPoint(tl), s1 = cam->WorldToScreenPoint(br);
    const int x0 = static_cast<int>(std::ceil(s0.x)) + 3, x1 = static_cast<int>(s1.x) - 3;
    const int y0 = shot.h - static_cast<int>(s0.y) + 3, y1 = shot.h - static_cast<int>(std::ceil(s1.y)) - 3;
    EXPECT_GT(x1 - x0, 100);
    EXPECT_GT(y1 - y0, 100);
    double sum = 0;
    long n = 0;
    const double pxPerCellX = (s1.x - s0.x) / X, pxPerCellY = (s0.y - s1.y) / X;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        double u = (x - s0.x + dx * pxPerCellX) / (s1.x - s0.x);
        double v = (y - (shot.h - s0.y) + dy * pxPerCellY) / (s0.y - s1.y);
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        const uint8_t* a = shot.At(x, y);
        const uint8_t* b = picture.At(static_cast<int>(u * picture.w), static_cast<int>(v * picture.h));
        for (int c = 0; c < 3; ++c) sum += std::abs(int(a[c]) - int(b[c]));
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
    EXPECT_LT(same, 14.0) << "the pieces do not form the picture";
    EXPECT_GT(shifted, same * 2) << "a window one cell off matches as well: the test sees nothing";
  }
};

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
