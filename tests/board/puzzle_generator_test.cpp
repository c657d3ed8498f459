/*
 * Starts whole games through the shared fixture and checks what PuzzleGenerator builds: the number
 * and order of pieces, their homes, template meshes, materials and turns, and the grid lines.
 * pieces follows the shuffled tray, defaultPieces the order of creation and boardMatrix the cell,
 * so the tests pick the view that fits the question. Cells are counted from 0 in Piece() and
 * boardMatrix, but from 1 in GetType and PiecePosition. Bad sizes and template names are tried as
 * well, and the ratio and shuffle helpers are tested at the end.
 */
#include "board/puzzle_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "board/common_ultilities.h"
#include "board/piece_shape_generator.h"
#include "controls/player_controller.h"
#include "game/game_scene.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Returns the bare address, because the tests ask whether a piece uses the very mesh that
// BuildMesh shares, not an equal one.
const engine::Mesh* MeshOf(const engine::Ref<PuzzleController>& pc) {
  return pc->GetComponent<engine::MeshFilter>()->mesh.get();
}

}  // namespace

using BoardTest = GameSceneTest;

TEST_F(BoardTest, SixBySixBoard) {
  StartGame(6);
  PuzzleGenerator& b = board();
  ASSERT_EQ(b.pieces.size(), 36u);
  EXPECT_EQ(b.defaultPieces.size(), 36u);
  // Border cells, not just the four corners: 36 cells less the inner 4 x 4 leaves 20.
  EXPECT_EQ(b.totalCorner, 20);
  EXPECT_EQ(b.totalCornerNotInPos, 20);
  EXPECT_FLOAT_EQ(b.width, -200.0f);
  EXPECT_EQ(b.contentPuzzleScroll->childCount(), 36);
  // One tray slot of 200 for each piece.
  EXPECT_FLOAT_EQ(b.GetContentWidth(), 200.0f * 36);
  auto first = b.defaultPieces[0]->GetComponent<PuzzleController>();
  EXPECT_EQ(first->idPositionX, 0);
  EXPECT_EQ(first->idPositionY, 0);
  // The column comes first, then the row, matching idPositionX and idPositionY.
  EXPECT_EQ(b.boardMatrix[5][0]->idPositionX, 5);
  EXPECT_EQ(b.boardMatrix[5][0]->idPositionY, 0);
  // Each piece points at the one made just before it.
  EXPECT_FALSE(first->connectedNeighbor.alive());
  EXPECT_EQ(b.defaultPieces[1]->GetComponent<PuzzleController>()->connectedNeighbor.get(),
            b.defaultPieces[0].get());
  // The hand-off is gone after the first frame.
  EXPECT_FALSE(PassInformation::Instance().alive());
}

TEST_F(BoardTest, ShuffledTrayMatchesSlotsAndSiblingOrder) {
  StartGame(8);
  PuzzleGenerator& b = board();
  ASSERT_EQ(b.pieces.size(), 64u);
  bool moved = false;
  for (size_t i = 0; i < b.pieces.size(); ++i) {
    auto pc = b.pieces[i]->GetComponent<PuzzleController>();
    // Slots stay in place and pieces move between them, so after the shuffle position, sibling
    // index and currentIndex must all name the same slot.
    EXPECT_EQ(b.pieces[i]->transform()->localPosition(), b.puzzlePosition[i]);
    EXPECT_EQ(b.contentPuzzleScroll->GetChild(static_cast<int>(i)), b.pieces[i]->transform());
    EXPECT_EQ(pc->currentIndex, static_cast<int>(i));
    EXPECT_TRUE(pc->isInScroll);
    // One piece away from its place of creation is enough to show that the shuffle ran.
    moved |= b.pieces[i] != b.defaultPieces[i];
  }
  EXPECT_TRUE(moved);
  // Slots are 200 apart in creation order.
  EXPECT_FLOAT_EQ(b.puzzlePosition[1].x - b.puzzlePosition[0].x, 200.0f);
}

TEST_F(BoardTest, HomesFormTheGrid) {
  StartGame(10);
  PuzzleGenerator& b = board();
  // The board is 4.454149 wide in its own space whatever the piece count, so ten columns give
  // cells of about 0.445.
  const float cell = 4.454149f / 10;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) {
      Vector3 home = Piece(x, y)->rightPos;
      EXPECT_FLOAT_EQ(home.z, -1.0f);
      // Measured from the first piece, which leaves the board's own offset out of the check.
      EXPECT_NEAR(home.x - Piece(0, 0)->rightPos.x, x * cell, 1e-4f);
      // Rows run downwards, so y falls as the row index grows.
      EXPECT_NEAR(home.y - Piece(0, 0)->rightPos.y, -y * cell, 1e-4f);
    }
  // Under the board node, scaled 0.9, neighbours are 4.454149 x 0.9 / 10 world units apart.
  engine::Transform* boardNode = GameScene::BoardNode();
  const Vector3 a = boardNode->TransformPoint(Piece(0, 0)->rightPos);
  const Vector3 c = boardNode->TransformPoint(Piece(1, 0)->rightPos);
  EXPECT_NEAR(engine::Distance(a, c), 4.454149f * 0.9f / 10, 1e-4f);
  // Home is the world position the builder computed, seen from the board node.
  Vector3 local = boardNode->InverseTransformPoint(b.PiecePosition(Vector3(3, 4, 0)));
  // PiecePosition counts from 1, so its (3, 4) is the piece at (2, 3).
  EXPECT_NEAR(Piece(2, 3)->rightPos.x, local.x, 1e-4f);
  EXPECT_NEAR(Piece(2, 3)->rightPos.y, local.y, 1e-4f);
}

TEST_F(BoardTest, TemplatesRepeatWithPeriodFive) {
  // The name gives the base of the top-left cell, row digit first; both digits wrap from 5 to 1.
  StartGame(6, false, "34");
  // Top-left cell uses base 34, then 35, then 31 along the row; rows advance 3, 4, 5, 1.
  EXPECT_EQ(MeshOf(Piece(0, 0)), PieceShapeGenerator::BuildMesh(3, 4, "TL").get());
  EXPECT_EQ(MeshOf(Piece(1, 0)), PieceShapeGenerator::BuildMesh(3, 5, "T").get());
  EXPECT_EQ(MeshOf(Piece(2, 0)), PieceShapeGenerator::BuildMesh(3, 1, "T").get());
  EXPECT_EQ(MeshOf(Piece(5, 0)), PieceShapeGenerator::BuildMesh(3, 4, "TR").get());
  EXPECT_EQ(MeshOf(Piece(0, 3)), PieceShapeGenerator::BuildMesh(1, 4, "L").get());
  EXPECT_EQ(MeshOf(Piece(5, 5)), PieceShapeGenerator::BuildMesh(3, 4, "BR").get());
  // Two rows down turns 3 into 5, and two columns along takes 4 past 5 to 1, so the base is 51.
  EXPECT_EQ(MeshOf(Piece(2, 2)), PieceShapeGenerator::BuildMesh(5, 1, "C").get());
}

TEST_F(BoardTest, VariantCodes) {
  StartGame(6);
  const PuzzleGenerator& b = board();
  const std::vector<std::pair<Vector2, std::string>> cases = {
      {{1, 1}, "TL"}, {{6, 1}, "TR"}, {{3, 1}, "T"}, {{1, 6}, "BL"}, {{6, 6}, "BR"},
      {{2, 6}, "B"},  {{1, 3}, "L"},  {{6, 4}, "R"}, {{3, 3}, "C"},
  };
  // Two border coordinates give a corner code, one gives an edge code and none gives C. Positions
  // run from 1 to 6 here.
  for (const auto& [pos, code] : cases) EXPECT_EQ(b.GetType(pos), code) << pos.x << "," << pos.y;
}

TEST_F(BoardTest, PiecesArePaintedWithTheirOwnWindow) {
  StartGame(10);
  auto m = Piece(3, 7)->GetComponent<engine::MeshRenderer>()->materials[0];
  ASSERT_TRUE(m->mainTexture);
  // The cell spans u 0..0.2, v 0.8..1 in the mesh; tiling and offset map it to its window.
  Vector2 u0 = Vector2(0.0f, 0.8f) * m->mainTextureScale + m->mainTextureOffset;
  Vector2 u1 = Vector2(0.2f, 1.0f) * m->mainTextureScale + m->mainTextureOffset;
  // Column 3 of 10 covers u from 0.3 to 0.4. Row 7 is counted from the top while v grows upwards,
  // so it covers 0.2 to 0.3.
  EXPECT_NEAR(u0.x, 0.3f, 1e-5f);
  EXPECT_NEAR(u1.x, 0.4f, 1e-5f);
  EXPECT_NEAR(u0.y, 1 - 0.8f, 1e-5f);
  EXPECT_NEAR(u1.y, 1 - 0.7f, 1e-5f);
  // Each piece has its own material copy; the other slots stay shared.
  auto other = Piece(4, 7)->GetComponent<engine::MeshRenderer>()->materials;
  // The window is stored in the material, so sharing slot 0 would show the same part of the
  // picture on both pieces.
  EXPECT_NE(other[0].get(), m.get());
  EXPECT_EQ(other[1].get(), Piece(3, 7)->GetComponent<engine::MeshRenderer>()->materials[1].get());
  EXPECT_EQ(Piece(3, 7)->gameObject()->layer, 8);
}

TEST_F(BoardTest, RotationModeTurnsFreshPiecesByQuarters) {
  StartGame(8, true);
  std::set<int> seen;
  for (const auto& go : board().pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    Vector3 e = go->transform()->eulerAngles();
    EXPECT_EQ(e.x, 0.0f);
    // Pieces are turned half round about y, which matches the mirrored x of their meshes.
    EXPECT_EQ(e.y, 180.0f);
    EXPECT_EQ(static_cast<int>(e.z) % 90, 0);
    EXPECT_EQ(pc->totalRotate, static_cast<int>(e.z) / 90);
    // The turn shifts the piece within its slot, and targetPos must follow or the piece would
    // later return to the wrong place.
    EXPECT_EQ(pc->targetPos, go->transform()->localPosition());
    seen.insert(static_cast<int>(e.z));
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(BoardTest, BoardsThatCannotBeBuilt) {
  const std::vector<int> rows = {1, 21, 1000};
  for (int r : rows) {
    // The fixture is set up afresh for each size, so nothing from the previous attempt can be
    // mistaken for a built board. The framework's own final teardown then closes the last one.
    TearDown();
    SetUp();
    StartGame(r);
    EXPECT_TRUE(board().pieces.empty()) << r;
    EXPECT_FALSE(board().linesH.alive()) << r;
  }
}

TEST_F(BoardTest, UnknownTopLeftFallsBackAndMalformedBuildsNothing) {
  // The name has two digits but lies outside the 5 x 5 bases.
  StartGame(6, false, "99");
  EXPECT_EQ(board().topLeftPiece, "11");
  EXPECT_EQ(board().pieces.size(), 36u);
  // A name that is not two digits names no base either, so it falls back as well; a malformed
  // name that reaches the builders makes them do nothing.
  TearDown();
  SetUp();
  StartGame(6, false, "123");
  EXPECT_EQ(board().topLeftPiece, "11");
  PuzzleGenerator& b = board();
  // Set after the start, which goes around the fallback and hands the malformed name straight to
  // the builders.
  b.topLeftPiece = "1";
  auto lines = b.linesH;
  b.SetPieces();
  b.SetLinesHorizontal();
  // Unchanged counts and the same line object show that the builders returned before adding or
  // replacing anything.
  EXPECT_EQ(b.pieces.size(), 36u);
  EXPECT_EQ(b.linesH, lines);
}

TEST_F(BoardTest, WithoutHandOffTheBoardIsFiveByFive) {
  // Zero rows makes the fixture start without a hand-off, so the generator's own defaults apply.
  StartGame(0);
  EXPECT_EQ(board().size, Vector2(5, 5));
  EXPECT_EQ(board().pieces.size(), 25u);
  EXPECT_FALSE(board().isRotatingMode);
  EXPECT_EQ(board().slotIndex, -1);
  EXPECT_TRUE(board().image);
}

TEST_F(BoardTest, GridLinesOnTheBoardMap) {
  StartGame(12);
  PuzzleGenerator& b = board();
  ASSERT_TRUE(b.linesH.alive());
  ASSERT_TRUE(b.linesV.alive());
  EXPECT_EQ(b.linesH->name, "lines-horizontal");
  EXPECT_EQ(b.linesH->transform()->parent(), b.lineBoard.get());
  Vector3 s = b.linesH->transform()->localScale();
  // Twelve rows have 11 inner lines, so the strip covers 11 / 12 of the board; the negative sign
  // flips it.
  EXPECT_FLOAT_EQ(s.y, -11.0f / 12.0f);
  auto m = b.linesV->GetComponent<engine::MeshRenderer>()->materials[0];
  EXPECT_FLOAT_EQ(m->mainTextureScale.x, 11 * -0.2f);
  // For 12 columns the offset is -(5 - 12 + 1) * 0.2 = 1.2, and the scale above is 11 * -0.2 =
  // -2.2.
  EXPECT_FLOAT_EQ(m->mainTextureOffset.x, -(5 - 12 + 1) * 0.2f);
}

TEST(CommonUltilitiesTest, Ratios) {
  EXPECT_FLOAT_EQ(CommonUltilities::GetPuzzleRatio(6), 1.0f);
  // Six pieces a side is the reference size, so 20 gives 6 / 20 = 0.3.
  EXPECT_FLOAT_EQ(CommonUltilities::GetPuzzleRatio(20), 0.3f);
  engine::Engine e;
  e.SetScreenSize(1080, 2400);
  EXPECT_FLOAT_EQ(CommonUltilities::GetRescaleRatio(), 1.0f);
  EXPECT_FLOAT_EQ(CommonUltilities::GetOthographicRatio(), 1.0f);  // no camera: default zoom
}

TEST(CommonUltilitiesTest, ShuffleReachesEveryPermutation) {
  // A fixed seed makes the run repeatable, so the outcome cannot change from one run to the next.
  engine::Random::Seed(3);
  std::set<std::vector<int>> seen;
  for (int i = 0; i < 600; ++i) {
    // Started from the same order in each round, so a set of six results means one shuffle can
    // reach the 3! = 6 orders by itself.
    std::vector<int> v{0, 1, 2};
    CommonUltilities::Shuffle(v);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
}
