// The autoplay bot and its gesture planner, in a real game scene, frame by frame.
#include "puzzle/autoplay.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;

class AutoplayTest : public GameSceneTest {
 protected:
  // Runs the bot until it finishes or `frames` have passed; each frame's touch must lie on the
  // screen, as a finger's does.
  void RunBot(Autoplay& bot, int frames) {
    for (int f = 0; f < frames && !bot.finished(); ++f) {
      bot.BeforeFrame(*engine_);
      RunFrames(1);
      for (int i = 0; i < engine::Input::touchCount(); ++i)
        ASSERT_TRUE(GesturePlanner::OnScreen(engine::Input::GetTouch(i).position))
            << "a touch at (" << engine::Input::GetTouch(i).position.x << ", "
            << engine::Input::GetTouch(i).position.y << ") in frame " << engine_->frameCount();
    }
  }
  int InTray() { return board().contentPuzzleScroll->childCount(); }
  int Home() {
    int n = 0;
    for (const auto& go : board().defaultPieces)
      n += go->GetComponent<PuzzleController>()->isInRightPos;
    return n;
  }
};

TEST_F(AutoplayTest, StopsWithoutTouchingTheBoardOnceTheSceneChanges) {
  StartGame(8, true);
  Autoplay bot(Autoplay::Mode::Home);
  RunBot(bot, 90);
  ASSERT_FALSE(bot.finished()) << bot.failure();
  engine_->LoadSceneNow("MainMenu");
  RunBot(bot, 30);
  ASSERT_TRUE(bot.finished());
  EXPECT_FALSE(bot.succeeded());
  EXPECT_NE(bot.failure().find("closed"), std::string::npos) << bot.failure();
  EXPECT_NE(bot.failure().find("MainMenu"), std::string::npos) << bot.failure();
}

TEST_F(AutoplayTest, FinishesRotationBoardsInBothModes) {
  struct Case {
    int rows;
    Autoplay::Mode mode;
  } cases[] = {{6, Autoplay::Mode::Merge}, {5, Autoplay::Mode::Home}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    StartGame(c.rows, true);
    Autoplay bot(c.mode);
    RunBot(bot, 20000);
    ASSERT_TRUE(bot.succeeded()) << bot.failure();
    EXPECT_EQ(Home(), c.rows * c.rows);
  }
}

TEST_F(AutoplayTest, TakesPiecesInSightWhenTheTrayIsScrolledAway) {
  // The tray slid to its far end: the first slots lie off the screen to the left.
  StartGame(20);
  ScrollTrayTo(TrayPiece(InTray() - 1));
  ASSERT_LT(GesturePlanner::ToScreen(GesturePlanner::CellCentre(TrayPiece(0))).x, 0);
  Autoplay bot(Autoplay::Mode::Merge);
  const int before = InTray();
  for (int f = 0; f < 3000 && InTray() > before - 6; f += 100) RunBot(bot, 100);
  EXPECT_FALSE(bot.finished()) << bot.failure();
  EXPECT_LE(InTray(), before - 6);
}

TEST_F(AutoplayTest, ThePlannerRefusesPressesOffTheScreen) {
  StartGame(20);
  PuzzleController& far = TrayPiece(30);  // 30 slots along: far past the screen's right edge
  ASSERT_GT(GesturePlanner::ToScreen(GesturePlanner::CellCentre(far)).x, engine_->screenWidth());
  std::deque<GesturePlanner::Step> steps;
  EXPECT_FALSE(GesturePlanner::PlanMove(far, GesturePlanner::HomePivot(far), steps));
  EXPECT_TRUE(steps.empty());
  PuzzleController& near = TrayPiece(1);
  ASSERT_TRUE(GesturePlanner::PlanMove(near, GesturePlanner::HomePivot(near), steps));
  for (const auto& s : steps) {
    if (s.kind == GesturePlanner::Step::Down || s.kind == GesturePlanner::Step::Move) {
      EXPECT_TRUE(GesturePlanner::OnScreen(s.screen)) << s.screen.x << ", " << s.screen.y;
    }
  }
}
