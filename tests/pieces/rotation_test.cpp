// Rotation mode and the highlight, by a player's taps.
#include <gtest/gtest.h>

#include <cmath>

#include "board/board_geometry.h"
#include "board/piece_shape_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "support/game_scene_fixture.h"

using engine::Vector3;

class RotationTest : public GameSceneTest {
 protected:
  float Z(PuzzleController& pc) { return pc.transform()->eulerAngles().z; }
  Vector3 Centre(PuzzleController& pc) { return GesturePlanner::CellCentre(pc); }
};

TEST_F(RotationTest, ATapTurnsALoosePieceInPlace) {
  StartGame(8, true);
  PuzzleController& pc = TrayPiece(0);
  DragTo(pc, ViewportToWorld(0.5f, 0.7f));
  ASSERT_FALSE(pc.isInScroll);
  for (int i = 0; i < 4; ++i) {
    const float z = Z(pc);
    const Vector3 before = Centre(pc);
    Tap(pc);
    EXPECT_EQ(Z(pc), std::fmod(z + 90.0f, 360.0f));
    // The cell stays where it was: the turn is about the cell's centre as the player sees it.
    const Vector3 after = Centre(pc);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
  }
}

TEST_F(RotationTest, OutsideRotationModeATapTurnsNothing) {
  StartGame(8, false);
  PuzzleController& pc = TrayPiece(0);
  DragTo(pc, ViewportToWorld(0.5f, 0.7f));
  const Vector3 e = pc.transform()->localEulerAngles();
  Tap(pc);
  EXPECT_EQ(pc.transform()->localEulerAngles(), e);
  pc.ResetRotateTransform();
  EXPECT_EQ(pc.transform()->localEulerAngles(), e);
}

TEST_F(RotationTest, TheTapThatMakesAPieceUprightSnapsItHome) {
  StartGame(8, true);
  PuzzleController& pc = TrayPiece(0);
  DragTo(pc, ViewportToWorld(0.5f, 0.72f));
  for (int i = 0; i < 4 && Z(pc) != 270.0f; ++i) Tap(pc);
  ASSERT_EQ(Z(pc), 270.0f);
  // Bring its cell over its home cell, turned: it stays loose there. The home cell's centre is
  // where an upright piece's cell centre lies at home.
  const float scale = std::fabs(pc.transform()->lossyScale().x);
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  const Vector3 homeCentre = GesturePlanner::HomePivot(pc) + Vector3(-c.x * scale, c.y * scale, 0);
  const Vector3 target = homeCentre - (Centre(pc) - pc.transform()->position());
  DragTo(pc, target);
  EXPECT_FALSE(pc.isInRightPos);
  Tap(pc);
  EXPECT_EQ(Z(pc), 0.0f);
  EXPECT_TRUE(pc.isInRightPos);
  RunFrames(20);
  EXPECT_FALSE(pc.enabled());
}

TEST_F(RotationTest, ACornerLandingBesideTwoHomeNeighboursFlashesAllThree) {
  StartGame(6, false);
  PuzzleController& right = InSight(1, 0);
  DragTo(right, GesturePlanner::HomePivot(right));
  PuzzleController& below = InSight(0, 1);
  DragTo(below, GesturePlanner::HomePivot(below));
  RunFrames(30);  // their own flashes (none: no neighbour was home) are over
  ASSERT_TRUE(right.isInRightPos && below.isInRightPos);
  EXPECT_LE(right.lightUp(), 0.01f);
  PuzzleController& corner = InSight(0, 0);
  DragTo(corner, GesturePlanner::HomePivot(corner));
  for (PuzzleController* p : {&corner, &right, &below}) EXPECT_GT(p->lightUp(), 0.0f);
  RunFrames(30);
  for (PuzzleController* p : {&corner, &right, &below}) EXPECT_LE(p->lightUp(), 0.01f);
  // A piece with no neighbour home does not flash.
  PuzzleController& lonely = InSight(4, 4);
  DragTo(lonely, GesturePlanner::HomePivot(lonely));
  EXPECT_EQ(lonely.lightUp(), 0.0f);
}

class RotatedPairTest : public RotationTest {
 protected:
  // A board piece pulled out of the tray to `at` and turned there until it reads `z`.
  PuzzleController& OutTurned(int column, int row, Vector3 at, float z) {
    PuzzleController& pc = InSight(column, row);
    DragTo(pc, at);
    for (int i = 0; i < 4 && Z(pc) != z; ++i) Tap(pc);
    EXPECT_FALSE(pc.isInScroll || pc.isMerged || pc.isInRightPos);
    EXPECT_EQ(Z(pc), z);
    return pc;
  }
  float Cell() {
    return board_geometry::kBoardExtent * board_geometry::kBoardScale / board().size.x;
  }
};

// Only upright pieces snap home or merge: a turned piece dropped on its home, and an upright
// piece dropped beside a turned neighbour, stay loose.
TEST_F(RotatedPairTest, OnlyUprightPiecesSnapOrMerge) {
  StartGame(6, true);
  PuzzleController& turned = OutTurned(2, 2, ViewportToWorld(0.3f, 0.8f), 90);
  DragTo(turned, GesturePlanner::HomePivot(turned) + Vector3(0.05f * R(), 0, 0));
  RunFrames(20);
  EXPECT_FALSE(turned.isInRightPos) << "a turned piece does not snap home";
  PuzzleController& n = OutTurned(4, 4, ViewportToWorld(0.7f, 0.62f), 180);
  PuzzleController& s = OutTurned(3, 4, ViewportToWorld(0.3f, 0.62f), 0);
  DragTo(s, n.transform()->position() - Vector3(Cell(), 0, 0));
  RunFrames(20);
  EXPECT_FALSE(s.isMerged || n.isMerged) << "no merge with a turned neighbour";
  // Once the neighbour is upright too, the same drop joins them.
  for (int i = 0; i < 4 && Z(n) != 0; ++i) Tap(n);
  DragTo(s, n.transform()->position() - Vector3(Cell(), 0, 0));
  RunFrames(20);
  EXPECT_TRUE(s.isMerged && n.isMerged);
}

// A tap on a group member turns nothing: neither the member nor the group moves.
TEST_F(RotatedPairTest, ATapOnAGroupMemberTurnsNothing) {
  StartGame(6, true);
  PuzzleController& a = OutTurned(2, 2, ViewportToWorld(0.3f, 0.72f), 0);
  PuzzleController& b = OutTurned(3, 2, ViewportToWorld(0.7f, 0.62f), 0);
  DragTo(b, a.transform()->position() + Vector3(Cell(), 0, 0));
  RunFrames(20);
  ASSERT_TRUE(a.isMerged && b.isMerged);
  const Vector3 pa = a.transform()->position(), pb = b.transform()->position();
  Tap(a);
  Tap(b);
  EXPECT_EQ(Z(a), 0.0f);
  EXPECT_EQ(Z(b), 0.0f);
  EXPECT_EQ(a.transform()->position(), pa);
  EXPECT_EQ(b.transform()->position(), pb);
  EXPECT_TRUE(a.isMerged && b.isMerged);
}
