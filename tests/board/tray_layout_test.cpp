// The border-pieces filter and the move-in button, through the buttons a player taps.
#include <gtest/gtest.h>

#include "board/board_geometry.h"
#include "board/game_config.h"
#include "game/game_manager.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

class TrayLayoutTest : public GameSceneTest {
 protected:
  void TapButton(const std::string& name) {
    auto go = engine::GameObject::Find(name);
    ASSERT_TRUE(go.alive()) << name;
    Vector2 at;
    ASSERT_TRUE(engine::UiScreenCenter(*go, at));
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(2);
  }
  // The first piece in the visible part of the tray that is (or is not) a border piece.
  PuzzleController& Visible(bool border) {
    for (int i = 0; i < 5; ++i)
      if (TrayPiece(i).isCorner == border) return TrayPiece(i);
    ADD_FAILURE() << "no such piece in sight";
    return TrayPiece(0);
  }
  // A planned drag without its release.
  static void KeepFingerDown(std::deque<GesturePlanner::Step>& steps) {
    while (!steps.empty() && steps.back().kind != GesturePlanner::Step::Up) steps.pop_back();
    if (!steps.empty()) steps.pop_back();
  }
  std::vector<PuzzleController*> TrayOrder() {
    std::vector<PuzzleController*> v;
    engine::Transform& c = *board().contentPuzzleScroll;
    for (int i = 0; i < c.childCount(); ++i)
      if (c.GetChild(i)->owner()->activeSelf())
        v.push_back(c.GetChild(i)->owner()->GetComponent<PuzzleController>().get());
    return v;
  }
};

TEST_F(TrayLayoutTest, BorderFilterOnAndOff) {
  StartGame(6);
  PuzzleController& loose = Visible(false);  // an inner piece on the board gets hidden
  DragTo(loose, ViewportToWorld(0.5f, 0.65f));
  ASSERT_EQ(board().outScrollPuzzle, 1);
  TapButton("ShowCornerPuzzleButton");
  EXPECT_TRUE(board().isShowingCorner);
  EXPECT_EQ(board().borderPiecesButtonImage->sprite, board().borderPiecesOn);
  EXPECT_EQ(board().totalCorner, 20);
  EXPECT_FLOAT_EQ(board().GetContentWidth(), 4000.0f);
  EXPECT_FALSE(loose.gameObject()->activeSelf());
  EXPECT_EQ(board().outScrollPuzzle, 0);
  // Border pieces in slots 0..19 in the order of the board's piece list.
  std::vector<PuzzleController*> expected;
  for (const auto& go : board().pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc->isCorner) expected.push_back(pc.get());
  }
  auto order = TrayOrder();
  ASSERT_EQ(order.size(), 20u);
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i], expected[i]);
    EXPECT_EQ(order[i]->currentIndex, static_cast<int>(i));
  }

  TapButton("ShowCornerPuzzleButton");
  EXPECT_FALSE(board().isShowingCorner);
  EXPECT_EQ(board().borderPiecesButtonImage->sprite, board().borderPiecesOff);
  EXPECT_TRUE(loose.gameObject()->activeSelf());
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_EQ(TrayOrder().size(), 35u);
  EXPECT_FLOAT_EQ(board().GetContentWidth(), board_geometry::kTraySlot * 35);
}

TEST_F(TrayLayoutTest, FilterCountsPiecesTakenOutAndPutBack) {
  StartGame(6);
  TapButton("ShowCornerPuzzleButton");
  ASSERT_EQ(board().totalCorner, 20);
  PuzzleController& border = TrayPiece(0);
  DragTo(border, ViewportToWorld(0.5f, 0.65f));
  EXPECT_EQ(board().totalCorner, 19);
  TapButton("MoveInPuzzle");
  EXPECT_EQ(board().totalCorner, 20);
  EXPECT_TRUE(border.isInScroll);
}

TEST_F(TrayLayoutTest, MoveInGathersLoosePiecesInListOrder) {
  StartGame(6);
  std::vector<PuzzleController*> out;
  const float xs[] = {0.25f, 0.5f, 0.75f};
  const float cell = board_geometry::kBoardExtent * board_geometry::kBoardScale / 6;
  for (float x : xs) {
    // A piece whose home is well away from the drop point, so that it stays loose.
    const Vector3 at = ViewportToWorld(x, 0.7f);
    PuzzleController* pick = nullptr;
    for (int i = 0; i < 5 && !pick; ++i)
      if (glm::length(Vector2(GesturePlanner::HomePivot(TrayPiece(i)) - at)) > 2 * cell)
        pick = &TrayPiece(i);
    ASSERT_NE(pick, nullptr);
    DragTo(*pick, at);
    out.push_back(pick);
  }
  // A piece at home stays where it is.
  PuzzleController& home = TrayPiece(0);
  DragTo(home, GesturePlanner::HomePivot(home));
  ASSERT_EQ(board().outScrollPuzzle, 3);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOn);
  TapButton("MoveInPuzzle");
  EXPECT_EQ(board().outScrollPuzzle, 0);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOff);
  for (PuzzleController* pc : out) EXPECT_TRUE(pc->isInScroll);
  EXPECT_TRUE(home.isInRightPos);
  auto order = TrayOrder();
  EXPECT_EQ(order.size(), 35u);
  EXPECT_FLOAT_EQ(board().GetContentWidth(), board_geometry::kTraySlot * 35);
  // Slots follow the board's piece list.
  size_t k = 0;
  for (const auto& go : board().pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc->isInRightPos) continue;
    ASSERT_LT(k, order.size());
    EXPECT_EQ(order[k], pc.get());
    EXPECT_EQ(pc->transform()->localScale(), Vector3(GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL,
                                                     GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL, 1));
    ++k;
  }
  // Nothing out: the button does nothing.
  TapButton("MoveInPuzzle");
  EXPECT_EQ(TrayOrder().size(), 35u);
}

TEST_F(TrayLayoutTest, CountersNeverGoBelowZeroAndTwoFingersDoNothing) {
  StartGame(6);
  board().DecreaseOutPuzzle();
  EXPECT_EQ(board().outScrollPuzzle, 0);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOff);
  auto go = engine::GameObject::Find("ShowCornerPuzzleButton");
  Vector2 at;
  ASSERT_TRUE(engine::UiScreenCenter(*go, at));
  engine_->input().PointerDown(1, {540, 1500});
  Down(at);
  RunFrames(1);
  Up();
  RunFrames(2);
  engine_->input().PointerUp(1);
  RunFrames(2);
  EXPECT_FALSE(board().isShowingCorner);
}

TEST_F(TrayLayoutTest, LastBorderPieceHomeShowsEverything) {
  StartGame(6);
  TapButton("ShowCornerPuzzleButton");
  for (int guard = 0; guard < 40 && board().totalCornerNotInPos > 0; ++guard) {
    PuzzleController& pc = TrayPiece(0);
    DragTo(pc, GesturePlanner::HomePivot(pc));
    RunFrames(5);
  }
  EXPECT_EQ(board().totalCornerNotInPos, 0);
  EXPECT_FALSE(board().isShowingCorner);
  EXPECT_EQ(TrayOrder().size(), 16u);
}

TEST_F(TrayLayoutTest, TheMoveInLookFollowsTheCountDownToZero) {
  StartGame(6);
  // Two pieces out, taken home one by one: the look goes off only when none is left loose.
  PuzzleController& a = Visible(false);
  DragTo(a, ViewportToWorld(0.3f, 0.7f));
  PuzzleController& b = Visible(false);
  DragTo(b, ViewportToWorld(0.7f, 0.7f));
  ASSERT_EQ(board().outScrollPuzzle, 2);
  ASSERT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOn);
  DragTo(a, GesturePlanner::HomePivot(a));
  ASSERT_TRUE(a.isInRightPos);
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOn);
  DragTo(b, GesturePlanner::HomePivot(b));
  ASSERT_TRUE(b.isInRightPos);
  EXPECT_EQ(board().outScrollPuzzle, 0);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOff);
}

TEST_F(TrayLayoutTest, TheLastBorderPieceHomeWithTheFilterOffRelaysTheTray) {
  // 4 x 4: twelve border pieces, four inner ones. One inner piece lies loose on the board and
  // the tray's order is changed by a put-back before the last border piece goes home.
  StartGame(4);
  PuzzleController* inner = nullptr;
  for (int i = 0; i < board().contentPuzzleScroll->childCount() && !inner; ++i)
    if (!TrayPiece(i).isCorner) inner = &TrayPiece(i);
  ASSERT_NE(inner, nullptr);
  DragTo(*inner, ViewportToWorld(0.5f, 0.75f));
  ASSERT_FALSE(inner->isInScroll);
  for (int guard = 0; guard < 30 && board().totalCornerNotInPos > 1; ++guard) {
    PuzzleController* border = nullptr;
    for (auto* pc : TrayOrder())
      if (pc->isCorner) {
        border = pc;
        break;
      }
    ASSERT_NE(border, nullptr);
    ScrollTrayTo(*border);
    DragTo(*border, GesturePlanner::HomePivot(*border));
    RunFrames(5);
  }
  ASSERT_EQ(board().totalCornerNotInPos, 1);
  // The first tray piece goes back in at the far end.
  PuzzleController& moved = *TrayOrder().front();
  ScrollTrayTo(moved);
  const int last = board().contentPuzzleScroll->childCount() - 1;
  std::deque<GesturePlanner::Step> out;
  ASSERT_TRUE(GesturePlanner::PlanMove(moved, ViewportToWorld(0.5f, 0.6f), out));
  KeepFingerDown(out);
  Play(out, 2);
  const Vector3 end =
      board().contentPuzzleScroll->TransformPoint({board_geometry::kTraySlot * (last + 2), 0, 0});
  for (int i = 1; i <= 12; ++i) {
    const Vector3 p = moved.transform()->position();
    MoveTo(Screen({p.x + (end.x - p.x) / (13 - i), p.y - 0.4f * i, 0}));
    RunFrames(1);
  }
  Up();
  RunFrames(2);
  ASSERT_TRUE(moved.isInScroll);
  ASSERT_EQ(TrayOrder().back(), &moved);
  PuzzleController* border = nullptr;
  for (auto* pc : TrayOrder())
    if (pc->isCorner) border = pc;
  ASSERT_NE(border, nullptr);
  ScrollTrayTo(*border);
  DragTo(*border, GesturePlanner::HomePivot(*border));
  RunFrames(5);
  ASSERT_EQ(board().totalCornerNotInPos, 0);
  // The tray follows the board's piece list again, and the loose inner piece is counted once.
  std::vector<PuzzleController*> expected;
  for (const auto& go : board().pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc->isInScroll) expected.push_back(pc.get());
  }
  EXPECT_EQ(TrayOrder(), expected);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i]->currentIndex, int(i));
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOn);
}

TEST_F(TrayLayoutTest, TheMoveInLeavesAPieceInTheHandOut) {
  StartGame(6);
  PuzzleController& a = Visible(false);
  DragTo(a, ViewportToWorld(0.3f, 0.7f));
  // Finger 0 holds a second piece on the board while another finger taps the move-in button.
  PuzzleController& held = Visible(false);
  std::deque<GesturePlanner::Step> steps;
  ASSERT_TRUE(GesturePlanner::PlanMove(held, ViewportToWorld(0.6f, 0.65f), steps));
  KeepFingerDown(steps);
  Play(steps, 2);
  ASSERT_EQ(board().outScrollPuzzle, 2);
  auto button = engine::GameObject::Find("MoveInPuzzle");
  Vector2 at;
  ASSERT_TRUE(engine::UiScreenCenter(*button, at));
  engine_->input().PointerDown(1, at);
  RunFrames(1);
  engine_->input().PointerUp(1);
  RunFrames(2);
  EXPECT_TRUE(a.isInScroll);
  EXPECT_FALSE(held.isInScroll);
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_EQ(board().moveInButtonImage->sprite, board().moveInPuzzleOn);
  // It still follows the finger over the board.
  const Vector3 before = held.transform()->position();
  MoveTo(Screen(ViewportToWorld(0.4f, 0.6f)));
  RunFrames(2);
  EXPECT_GT(glm::length(held.transform()->position() - before), 0.3f);
  Up();
  RunFrames(2);
  EXPECT_EQ(board().outScrollPuzzle, 1);
  EXPECT_FALSE(held.isInScroll);
}
