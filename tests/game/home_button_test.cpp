// The home button leaves the board; a tap meant for a piece must never reach it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/event_system.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

class HomeButtonTest : public GameSceneTest {
 protected:
  std::string SceneName() {
    return engine_->activeScene() ? engine_->activeScene()->name() : std::string();
  }
  void TapAt(Vector2 screen) {
    Down(screen);
    RunFrames(1);
    Up();
    RunFrames(3);
  }
};

TEST_F(HomeButtonTest, TapsAnywhereAboveTheDockKeepTheGame) {
  // Loose pieces can lie anywhere above the dock (a held piece rides above the finger up to the
  // screen's top edge), so no button there may leave the board.
  StartGame(8, true);
  const float w = static_cast<float>(engine_->screenWidth());
  const float h = static_cast<float>(engine_->screenHeight());
  for (float vy = 0.32f; vy < 1.0f; vy += 0.04f)
    for (float vx = 0.02f; vx < 1.0f; vx += 0.06f) {
      TapAt({vx * w, vy * h});
      ASSERT_EQ(SceneName(), "Gameplay") << "a tap at viewport (" << vx << ", " << vy << ")";
    }
}

TEST_F(HomeButtonTest, APieceNearTheTopLeftCornerTurnsAndTheGameGoesOn) {
  // The bot's fault: a turned piece dropped at its home pivot in the top row has its cell up and
  // to the left of the board's corner, where a tap to turn it once reached the home button.
  StartGame(8, true);
  const Vector3 corner = ViewportToWorld(0.07f, 0.93f);
  PuzzleController* pc = nullptr;
  for (int i = 0; i < 6 && !pc; ++i)
    if (TrayPiece(i).transform()->eulerAngles().z != 0) pc = &TrayPiece(i);
  ASSERT_NE(pc, nullptr) << "no turned piece in sight";
  std::deque<GesturePlanner::Step> steps;
  ASSERT_TRUE(GesturePlanner::PlanMoveCell(*pc, corner, steps));
  Play(std::move(steps), 10);
  ASSERT_FALSE(pc->isInScroll);
  const Vector3 cell = GesturePlanner::CellCentre(*pc);
  ASSERT_LT(glm::length(Vector2(cell - corner)), 0.05f);
  const float z = pc->transform()->eulerAngles().z;
  Tap(*pc);
  EXPECT_EQ(SceneName(), "Gameplay");
  EXPECT_EQ(pc->transform()->eulerAngles().z, std::fmod(z + 90.0f, 360.0f));
}

TEST_F(HomeButtonTest, TheHomeButtonStillGoesHome) {
  StartGame(8, true);
  auto home = engine::GameObject::Find("HomeButton");
  ASSERT_TRUE(home.alive());
  Vector2 at;
  ASSERT_TRUE(engine::UiScreenCenter(*home, at));
  // In the dock, clear of the tray's strip of pieces below it.
  EXPECT_LT(at.y, 0.3f * engine_->screenHeight());
  TapAt(at);
  // It asks first; leaving is the confirmation's.
  EXPECT_EQ(SceneName(), "Gameplay");
  auto leave = engine::GameObject::Find("BackToHome");
  ASSERT_TRUE(leave.alive() && leave->activeInHierarchy());
  ASSERT_TRUE(engine::UiScreenCenter(*leave, at));
  TapAt(at);
  RunFrames(2);
  EXPECT_EQ(SceneName(), "MainMenu");
}
