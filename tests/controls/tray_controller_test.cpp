// The tray under a player's finger: pulling pieces out, putting them back, sliding, scrolling.
#include <gtest/gtest.h>

#include "board/board_geometry.h"
#include "board/game_config.h"
#include "board/piece_shape_generator.h"
#include "controls/player_controller.h"
#include "game/game_scene.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

class TrayTest : public GameSceneTest {
 protected:
  PlayerController& tray() { return *GameScene::Tray(); }
  engine::Transform& content() { return *board().contentPuzzleScroll; }
  std::vector<PuzzleController*> Slots() {
    std::vector<PuzzleController*> v;
    for (int i = 0; i < content().childCount(); ++i)
      v.push_back(content().GetChild(i)->owner()->GetComponent<PuzzleController>().get());
    return v;
  }
  // Presses a tray piece and pulls it up out of the tray; the finger stays down.
  void PullOut(PuzzleController& pc, Vector3 to) {
    Vector2 press = Screen(GesturePlanner::CellCentre(pc));
    Down(press);
    RunFrames(1);
    for (int i = 1; i <= 4; ++i) {
      MoveTo({press.x, press.y + 250.0f * i});
      RunFrames(1);
    }
    RunFrames(10);
    MoveTo(Screen(to));
    RunFrames(2);
  }
  // With a loose piece held: brings its pivot down over the tray at content-local x.
  void BringDownAt(PuzzleController& pc, float contentX) {
    const Vector3 pivot = pc.transform()->position();
    const Vector3 finger = engine::Camera::main()->ScreenToWorldPoint(
        {engine::Input::mousePosition().x, engine::Input::mousePosition().y, 0});
    const Vector3 slotWorld = content().TransformPoint({contentX, 0, 0});
    const float dx = slotWorld.x - pivot.x;
    // Down until the piece itself, riding above the finger, is over the tray.
    for (int i = 1; i <= 10; ++i) {
      MoveTo(Screen(Vector3(finger.x + dx, finger.y - 0.5f * i, 0)));
      RunFrames(1);
    }
  }
};

TEST_F(TrayTest, PullingOutOfSlotThreeClosesTheGap) {
  StartGame(6);
  auto before = Slots();
  PuzzleController& pc = *before[3];
  PullOut(pc, ViewportToWorld(0.5f, 0.6f));
  Up();
  RunFrames(2);
  auto after = Slots();
  ASSERT_EQ(after.size(), before.size() - 1);
  for (size_t i = 3; i < after.size(); ++i) {
    EXPECT_EQ(after[i], before[i + 1]);
    EXPECT_EQ(after[i]->currentIndex, static_cast<int>(i));
    EXPECT_EQ(after[i]->targetPos, board().puzzlePosition[i]);
  }
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_FLOAT_EQ(board().GetContentWidth(), board_geometry::kTraySlot * after.size());
  EXPECT_FALSE(pc.isInScroll);
  EXPECT_EQ(pc.transform()->parent(), GameScene::BoardNode());
  EXPECT_NEAR(pc.transform()->position().z, -1.0f, 1e-5f);
  // The tray does not scroll again until the next press in it.
  EXPECT_FALSE(tray().puzzleScroll->enabled());
}

TEST_F(TrayTest, PutBackTakesTheNearestSlotHalvesToEven) {
  struct Case {
    float slots;
    int expected;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {80.0f, 35}};  // the held piece counts: 36 children
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    TearDown();
    SetUp();
    StartGame(6);
    PuzzleController& pc = TrayPiece(0);
    PullOut(pc, ViewportToWorld(0.5f, 0.6f));
    ASSERT_FALSE(pc.isInScroll);
    // Held over the tray at that many slot spacings along the content (far slots lie off screen,
    // where no finger can bring it: place it there, as the drag would).
    const Vector3 at = content().TransformPoint({board_geometry::kTraySlot * c.slots, 0, 0});
    pc.transform()->SetPosition({at.x, at.y, pc.transform()->position().z});
    tray().MovePuzzleInScroll();
    EXPECT_TRUE(pc.isInScroll);
    EXPECT_EQ(pc.transform()->GetSiblingIndex(), c.expected);
    EXPECT_EQ(pc.currentIndex, c.expected);
    EXPECT_EQ(pc.targetPos, board().puzzlePosition[c.expected]);
    EXPECT_TRUE(tray().isSwappingPuzzle);
    EXPECT_EQ(content().childCount(), 36);
    Up();
    RunFrames(2);
  }
}

TEST_F(TrayTest, DraggedDownOverTheTrayItFallsBackIn) {
  StartGame(6);
  PuzzleController& pc = TrayPiece(0);
  PullOut(pc, ViewportToWorld(0.5f, 0.6f));
  ASSERT_EQ(board().outScrollPuzzle, 1);
  BringDownAt(pc, board_geometry::kTraySlot * 2);
  EXPECT_TRUE(pc.isInScroll);
  EXPECT_EQ(pc.transform()->GetSiblingIndex(), 2);
  EXPECT_EQ(board().outScrollPuzzle, 0);
  EXPECT_EQ(pc.transform()->localScale(), Vector3(GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL,
                                                  GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL, 1));
  Up();
  RunFrames(2);
  EXPECT_FALSE(tray().isSwappingPuzzle);
  EXPECT_EQ(content().childCount(), 36);
}

TEST_F(TrayTest, PressingAPieceInItsSlotIsNotAFallBack) {
  StartGame(6);
  PuzzleController& pc = TrayPiece(2);
  Down(Screen(GesturePlanner::CellCentre(pc)));
  RunFrames(20);
  // The tray's pointer-down took the gesture before the fall-back test of the same frame.
  EXPECT_TRUE(tray().isDraggingScroll);
  EXPECT_FALSE(tray().isSwappingPuzzle);
  EXPECT_EQ(pc.currentIndex, 2);
  EXPECT_EQ(pc.transform()->GetSiblingIndex(), 2);
  Up();
  RunFrames(2);
  EXPECT_FALSE(tray().isDraggingScroll);
}

TEST_F(TrayTest, SlidingThresholds) {
  StartGame(6);
  PuzzleController& pc = TrayPiece(0);
  PullOut(pc, ViewportToWorld(0.5f, 0.6f));
  BringDownAt(pc, board_geometry::kTraySlot * 4);
  ASSERT_TRUE(tray().isSwappingPuzzle);
  const int slot = pc.transform()->GetSiblingIndex();
  // Distances count from the reference: the piece's x at the put-back, then the finger's x at
  // each slide.
  Vector3 finger = engine::Camera::main()->ScreenToWorldPoint(
      {engine::Input::mousePosition().x, engine::Input::mousePosition().y, 0});
  auto fingerAt = [&](float x) {
    finger.x = x;
    MoveTo(Screen(finger));
    RunFrames(1);
  };
  const float ref = tray().currentMousePositionX;
  fingerAt(ref + 0.9f);
  EXPECT_EQ(pc.transform()->GetSiblingIndex(), slot);
  fingerAt(ref + 1.0f);
  EXPECT_EQ(pc.transform()->GetSiblingIndex(), slot + 1);
  const float ref2 = tray().currentMousePositionX;
  fingerAt(ref2 - 0.79f);
  EXPECT_EQ(pc.transform()->GetSiblingIndex(), slot + 1);
  fingerAt(ref2 - 0.81f);
  EXPECT_EQ(pc.transform()->GetSiblingIndex(), slot);
  EXPECT_EQ(pc.currentIndex, slot);
  Up();
  RunFrames(2);
}

TEST_F(TrayTest, LeavingTheTraySidewaysKeepsThePieceIn) {
  StartGame(6);
  PuzzleController& pc = TrayPiece(0);
  Vector2 press = Screen(GesturePlanner::CellCentre(pc));
  Down(press);
  RunFrames(12);
  MoveTo({press.x, 1.0f});  // out through the bottom edge
  RunFrames(3);
  MoveTo({press.x, -40.0f});
  RunFrames(3);
  EXPECT_TRUE(pc.isInScroll);
  EXPECT_TRUE(tray().isMouseOnScroll);
  Up();
  RunFrames(2);
}

TEST_F(TrayTest, APressOnAnyPartOfATrayPieceTakesIt) {
  // Points of the shape outside its cell (on the tabs): the slot at the screen's left edge and
  // pieces further along, upright and turned.
  StartGame(10, true);
  RunFrames(2);  // the colliders take their shapes at the physics step
  const Vector2 cellLo = PieceShapeGenerator::CellCentre() - 0.5f * PieceShapeGenerator::kCellSize;
  const Vector2 cellHi = PieceShapeGenerator::CellCentre() + 0.5f * PieceShapeGenerator::kCellSize;
  int tried = 0;
  for (int slot : {0, 1, 2, 3}) {
    PuzzleController& pc = TrayPiece(slot);
    const auto& mesh = *pc.GetComponent<engine::MeshFilter>()->mesh;
    const auto& face = mesh.submeshes[0];
    // The centroid of a face triangle off the cell lies on a tab.
    Vector3 tab(0);
    float best = 0;
    for (size_t i = 0; i + 2 < face.size(); i += 3) {
      const Vector2 c = (Vector2(mesh.vertices[face[i]]) + Vector2(mesh.vertices[face[i + 1]]) +
                         Vector2(mesh.vertices[face[i + 2]])) /
                        3.0f;
      const Vector2 out = glm::max(cellLo - c, c - cellHi);
      const float beyond = std::max(out.x, out.y);
      if (beyond > best) {
        best = beyond;
        tab = Vector3(c, 0);
      }
    }
    if (best <= 0) continue;  // no tab on this piece
    SCOPED_TRACE(slot);
    ++tried;
    const Vector2 press = Screen(pc.transform()->TransformPoint(tab));
    const float contentX = board().contentPuzzleScroll->localPosition().x;
    Down(press);
    RunFrames(1);
    for (int i = 1; i <= 4; ++i) {
      MoveTo({press.x, press.y + 250.0f * i});
      RunFrames(1);
    }
    RunFrames(2);
    EXPECT_FALSE(pc.isInScroll) << "the press scrolled the tray by "
                                << board().contentPuzzleScroll->localPosition().x - contentX;
    EXPECT_EQ(tray().currClickPuzzle.get(), pc.gameObject().get());
    Up();
    RunFrames(3);
  }
  EXPECT_GE(tried, 3);
}

TEST_F(TrayTest, OtherFingersOnTheTrayLeaveTheHeldPieceAndTheCounts) {
  StartGame(6);
  board().ShowCornerPuzzle();
  PuzzleController& loose = TrayPiece(0);
  PullOut(loose, ViewportToWorld(0.5f, 0.6f));
  Up();
  RunFrames(2);
  ASSERT_EQ(board().outScrollPuzzle, 1);
  ASSERT_EQ(board().totalCorner, 19);
  // A piece pressed in its slot; other fingers tap the tray and lift again, one on the board.
  PuzzleController& held = TrayPiece(2);
  const Vector3 slotPos = held.transform()->localPosition();
  const Vector2 press = Screen(GesturePlanner::CellCentre(held));
  Down(press);
  RunFrames(12);
  const Vector2 others[] = {{900, 200}, {150, 300}, {600, 1500}};
  for (Vector2 at : others) {
    engine_->input().PointerDown(1, at);
    RunFrames(3);
    engine_->input().PointerUp(1);
    RunFrames(3);
  }
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_EQ(board().totalCorner, 19);
  EXPECT_EQ(held.currentIndex, 2);
  EXPECT_EQ(held.transform()->localPosition(), slotPos);
  EXPECT_FLOAT_EQ(board().GetContentWidth(), board_geometry::kTraySlot * 19);
  // The finger still holds it: up out of the tray it comes out, counted once.
  for (int i = 1; i <= 4; ++i) {
    MoveTo({press.x, press.y + 250.0f * i});
    RunFrames(1);
  }
  RunFrames(2);
  EXPECT_FALSE(held.isInScroll);
  EXPECT_EQ(board().outScrollPuzzle, 2);
  EXPECT_EQ(board().totalCorner, 18);
  Up();
  RunFrames(2);

  // Whatever ends the tray's gesture while a piece is pressed in its slot, the piece is in the
  // tray already and is not counted into it again.
  PuzzleController& next = TrayPiece(1);
  Down(Screen(GesturePlanner::CellCentre(next)));
  RunFrames(12);
  tray().OnScrollMouseUp();
  RunFrames(2);
  EXPECT_EQ(board().outScrollPuzzle, 2);
  EXPECT_EQ(board().totalCorner, 18);
  Up();
  RunFrames(2);
}

TEST_F(TrayTest, WithTheBorderFilterOnAPutBackCountsOnceAndAPassThroughNever) {
  StartGame(6);
  board().ShowCornerPuzzle();
  ASSERT_EQ(board().totalCorner, 20);
  PuzzleController& pc = TrayPiece(0);
  ASSERT_TRUE(pc.isCorner);
  PullOut(pc, ViewportToWorld(0.5f, 0.6f));
  EXPECT_EQ(board().totalCorner, 19);
  BringDownAt(pc, board_geometry::kTraySlot * 2);
  ASSERT_TRUE(pc.isInScroll);
  EXPECT_EQ(board().totalCorner, 20);
  EXPECT_FLOAT_EQ(board().GetContentWidth(), 4000.0f);
  Up();
  RunFrames(2);
  EXPECT_EQ(board().totalCorner, 20);

  // Loose on the board, then dragged with the finger into the top of the tray, the piece riding
  // above it, and back up: it never entered the tray.
  PuzzleController& loose = TrayPiece(0);
  PullOut(loose, ViewportToWorld(0.5f, 0.6f));
  Up();
  RunFrames(2);
  ASSERT_EQ(board().totalCorner, 19);
  const Vector2 at = Screen(GesturePlanner::CellCentre(loose));
  Down(at);
  RunFrames(12);
  const float trayTop = 0.3f * engine_->screenHeight();
  for (float y : {at.y - 200, trayTop + 20, trayTop - 15, trayTop - 15, trayTop + 60, at.y}) {
    MoveTo({at.x, y});
    RunFrames(2);
  }
  EXPECT_FALSE(loose.isInScroll);
  EXPECT_EQ(board().totalCorner, 19);
  EXPECT_EQ(board().outScrollPuzzle, 1);
  Up();
  RunFrames(2);
  EXPECT_EQ(board().totalCorner, 19);
}

TEST_F(TrayTest, ThePullOutLeavesTheStillTrayInItsBounds) {
  // Pulled right past the tray's start, or scrolled to its end where the tray gets shorter.
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd);
    TearDown();
    SetUp();
    StartGame(6);
    if (atEnd) ScrollTrayTo(TrayPiece(35));
    RunFrames(30);
    auto* content = static_cast<engine::RectTransform*>(board().contentPuzzleScroll.get());
    auto* view = static_cast<engine::RectTransform*>(content->parent());
    PuzzleController& pc = TrayPiece(atEnd ? 34 : 0);
    const Vector2 press = Screen(GesturePlanner::CellCentre(pc));
    Down(press);
    RunFrames(2);
    for (int i = 1; i <= 6; ++i) {
      MoveTo({press.x + 40.0f * i * (atEnd ? 0 : 1), press.y});
      RunFrames(1);
    }
    for (int i = 1; i <= 4; ++i) {
      MoveTo({press.x + (atEnd ? 0 : 240), press.y + 250.0f * i});
      RunFrames(1);
    }
    ASSERT_FALSE(pc.isInScroll);
    RunFrames(30);
    const float x = content->anchoredPosition().x;
    EXPECT_LE(x, 0.5f);
    EXPECT_GE(x, view->rect().width - content->sizeDelta().x - 0.5f);
    Up();
    RunFrames(2);
  }
}

TEST_F(TrayTest, ATurnedPiecePutBackSitsCentredInItsSlot) {
  StartGame(10, true);
  auto cellInSlot = [&](PuzzleController& pc) {
    return content().InverseTransformPoint(GesturePlanner::CellCentre(pc)) -
           board().puzzlePosition[pc.currentIndex];
  };
  PuzzleController* upright = nullptr;
  for (int i = 0; i < content().childCount() && !upright; ++i)
    if (TrayPiece(i).IsUpright()) upright = &TrayPiece(i);
  ASSERT_NE(upright, nullptr);
  const Vector3 centred = cellInSlot(*upright);
  PuzzleController* turned = nullptr;
  for (int i = 0; i < 4 && !turned; ++i)
    if (!TrayPiece(i).IsUpright()) turned = &TrayPiece(i);
  ASSERT_NE(turned, nullptr);
  EXPECT_NEAR(glm::length(cellInSlot(*turned) - centred), 0, 0.5f);
  PullOut(*turned, ViewportToWorld(0.5f, 0.6f));
  Tap(*turned);  // one more turn on the board is kept in the tray
  if (turned->IsUpright()) Tap(*turned);
  PullOut(*turned, ViewportToWorld(0.5f, 0.6f));
  ASSERT_FALSE(turned->isInScroll);
  // Straight down until it falls in (further moves could slide it, which lays it again).
  Vector2 finger = engine::Input::mousePosition();
  for (int i = 0; i < 40 && !turned->isInScroll; ++i) {
    finger.y -= 30;
    MoveTo(finger);
    RunFrames(1);
  }
  ASSERT_TRUE(turned->isInScroll);
  EXPECT_NEAR(glm::length(cellInSlot(*turned) - centred), 0, 0.5f);
  Up();
  RunFrames(2);
  EXPECT_NEAR(glm::length(cellInSlot(*turned) - centred), 0, 0.5f);
}
