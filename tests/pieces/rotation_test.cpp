// Rotation mode and the highlight, by a player's taps.
#include <gtest/gtest.h>

#include "controls/player_controller.h"
#include "board/piece_shape_generator.h"
#include "game/game_manager.h"

#include <cmath>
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
