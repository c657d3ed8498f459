/*
 * Checks the state that one piece keeps about itself, its slot position, quarter turns, scale and
 * home, together with the template lookup and the hand-off object between scenes. The piece tests
 * start a game through the shared fixture, take a PuzzleController from the board and call its
 * methods directly, comparing the transform with targetPos and totalRotate after each step.
 * PassInformationTest needs no board and runs on a bare engine, where a frame is needed before a
 * replaced instance is really gone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/puzzle_main.h"
#include "platform/render/camera.h"
#include "support/game_scene_fixture.h"

using engine::Vector3;

using PieceRecordTest = GameSceneTest;

TEST_F(PieceRecordTest, TrayPlacementOutsideRotationMode) {
  StartGame(6);
  auto pc = board().pieces[3]->GetComponent<PuzzleController>();
  engine::Transform* t = pc->transform();
  t->Rotate({0, 0, 90});
  // Taken before the call, because targetPos can itself be moved by a turn, as the second half of
  // this test shows.
  Vector3 target = pc->targetPos;
  pc->ResetToTargetPos();
  EXPECT_EQ(t->localPosition(), target);
  EXPECT_EQ(pc->targetPos, target);
  EXPECT_EQ(t->localEulerAngles().z, 90.0f);  // rotation untouched

  // One in-tray turn happens whatever the mode, with its shift.
  pc->RotateInScrollOneTime();
  EXPECT_EQ(t->localEulerAngles().z, 180.0f);
  EXPECT_NE(pc->targetPos, target);
  EXPECT_EQ(pc->targetPos, t->localPosition());
  pc->SetTotalRotate();
  // The count is read back from the angle: 180 / 90 = 2 turns.
  EXPECT_EQ(pc->totalRotate, 2);
}

TEST_F(PieceRecordTest, RotationModeReappliesTurnsInTheSlot) {
  StartGame(6, true);
  auto pc = board().pieces[0]->GetComponent<PuzzleController>();
  engine::Transform* t = pc->transform();
  Vector3 slot = board().puzzlePosition[0];
  // An upright placement comes first and gives the reference centre for the turned ones.
  pc->totalRotate = 0;
  pc->targetPos = slot;
  pc->ResetToTargetPos();
  const Vector3 uprightCell = GesturePlanner::CellCentre(*pc);
  // Turned pieces sit centred in the slot like upright ones, at any zoom of the camera.
  for (float zoom : {5.0f, 3.0f}) {
    engine::Camera::main()->orthographicSize = zoom;
    for (int turns : {2, 1, 3}) {
      SCOPED_TRACE(turns);
      pc->totalRotate = turns;
      // The previous pass shifted targetPos for its own turn, so the plain slot has to be put back
      // or the shifts would add up.
      pc->targetPos = slot;
      pc->ResetToTargetPos();
      EXPECT_NEAR(t->eulerAngles().z, 90.0f * turns, 1e-3f);
      EXPECT_NEAR(glm::length(GesturePlanner::CellCentre(*pc) - uprightCell), 0, 1e-4f);
      EXPECT_NE(pc->targetPos, slot);  // the pivot moved for the turn
      EXPECT_EQ(pc->targetPos, t->localPosition());
      // Deriving the count from the angle again must give the number that was applied, so the two
      // directions agree.
      pc->SetTotalRotate();
      EXPECT_EQ(pc->totalRotate, turns);
    }
  }
}

TEST_F(PieceRecordTest, ScalesAndAccessors) {
  StartGame(10);
  auto pc = Piece(2, 3);
  pc->SetScalePuzzle(0.6f);
  // The factor is applied to the base scale of 42.5, giving 25.5 on the three axes.
  EXPECT_EQ(pc->transform()->localScale(), Vector3(42.5f * 0.6f));
  pc->SetScaleDefault();
  EXPECT_EQ(pc->transform()->localScale(), Vector3(8160, 8160, 1));
  pc->SetScaleNewDefault();
  EXPECT_EQ(pc->transform()->localScale(), Vector3(5376, 5376, 1));
  EXPECT_EQ(pc->GetIDPositionX(), 2);
  EXPECT_EQ(pc->GetIDPositionY(), 3);
  EXPECT_TRUE(pc->GetIsInScroll());
  EXPECT_FALSE(pc->GetIsCorner());
  // Being a corner here means lying on the border of the board: column 0, row 3 counts although it
  // is not one of the four corner cells.
  EXPECT_TRUE(Piece(0, 3)->GetIsCorner());
  EXPECT_EQ(pc->mergeDir, PuzzleController::MergeDirection::NONE);
  EXPECT_FLOAT_EQ(pc->movingSpeed, 800);
  pc->OnInit(7, 8, 9, {1.5f, 2.5f});
  // The home is given in two dimensions and gets z = -1; GetRightPos drops that z again.
  EXPECT_EQ(pc->rightPos, Vector3(1.5f, 2.5f, -1));
  EXPECT_EQ(pc->GetRightPos(), engine::Vector2(1.5f, 2.5f));
}

TEST_F(PieceRecordTest, TemplateLookup) {
  StartGame(6);
  PuzzleMain& main = *board().main;
  EXPECT_TRUE(main.GetPiece("34", "br").alive());
  EXPECT_EQ(main.GetPiece("34", "br").get(), main.GetPiece("34", "BR").get());
  EXPECT_EQ(main.GetPiece("34", "BR")->name, "34BR");
  // Base names run from 11 to 55, so 66 and 56 name nothing, and an unknown variant of a known
  // base yields a dead reference too.
  EXPECT_FALSE(main.GetPiece("66", "C").alive());
  EXPECT_FALSE(main.GetPiece("34", "X").alive());
  EXPECT_FALSE(main.GetBase("56").alive());
}

TEST(PassInformationTest, HandOffRules) {
  engine::Engine e;
  auto a = engine::GameObject::Create("a")->AddComponent<PassInformation>();
  a->slotNumber = 4;
  EXPECT_EQ(a->GetSlotNumber(), -1);  // not a load: no slot, whatever slotNumber holds
  a->SetSlotNumber(2);
  EXPECT_EQ(a->GetSlotNumber(), 2);
  a->ResetSlotNumber();
  EXPECT_EQ(a->GetSlotNumber(), -1);
  a->rowNumber = 12;
  EXPECT_EQ(a->GetPiecesRow(), 12);
  EXPECT_EQ(a->GetPiecesRow(), 12);  // still there in the same frame
  EXPECT_TRUE(PassInformation::Instance().alive());
  auto b = engine::GameObject::Create("b")->AddComponent<PassInformation>();
  // The newest instance takes over at once, before the older one has been destroyed.
  EXPECT_EQ(PassInformation::Instance().get(), b.get());
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(a.alive());
  EXPECT_TRUE(b.alive());  // the second one was left alone
  // The reference still reaches the fields of the destroyed component, so a reader holding it can
  // finish with the old values.
  EXPECT_EQ(a->rowNumber, 12);
}
