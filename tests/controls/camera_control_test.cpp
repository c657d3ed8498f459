// The game camera under a player's fingers: one-finger pan within the limits, two-finger and
// Ctrl + wheel zoom within the size bounds, and everything that keeps the camera still.
#include "controls/camera_control.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board_geometry.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {
const Vector3 kStart{-9.5f, 0.7f, -10.0f};
constexpr float kUnitsPerPixel = 10.0f / 2400;  // size 5 on a 2400 px high screen
}  // namespace

class CameraTest : public GameSceneTest {
 protected:
  CameraControl& control() { return *GameManager::Instance()->cameraControl; }
  engine::Camera& cam() { return *engine::Camera::main(); }
  Vector3 CamPos() { return cam().transform()->position(); }
  float Size() { return cam().orthographicSize; }
  Vector2 At(float vx, float vy) { return {vx * 1080.0f, vy * 2400.0f}; }
  Vector3 UnderFinger(Vector2 screen) { return cam().ScreenToWorldPoint({screen.x, screen.y, 0}); }
  void Finger(int id, Vector2 screen) { engine_->input().PointerDown(id, screen); }
  void Lift(int id) { engine_->input().PointerUp(id); }
  void Reset() {
    cam().transform()->SetPosition(kStart);
    cam().orthographicSize = 5.0f;
  }
  // Touch 0 pressed at `from`, moved to `to` in `steps` frames, then released.
  void Drag(Vector2 from, Vector2 to, int steps = 6) {
    Down(from);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
      MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
      RunFrames(1);
    }
    Up();
    RunFrames(1);
  }
  // Fingers 0 and 1 land together at `a` and `b`; finger 1 then moves by `step` each frame.
  void Pinch(Vector2 a, Vector2 b, Vector2 step, int frames) {
    Finger(0, a);
    Finger(1, b);
    RunFrames(1);
    for (int i = 1; i <= frames; ++i) {
      engine_->input().PointerMove(1, b + step * static_cast<float>(i));
      RunFrames(1);
    }
    Lift(0);
    Lift(1);
    RunFrames(1);
  }
  PuzzleController& LoosePiece() {
    PuzzleController& pc = InSight(2, 2);
    DragTo(pc, ViewportToWorld(0.5f, 0.66f));
    EXPECT_FALSE(pc.isInScroll);
    return pc;
  }
};

TEST_F(CameraTest, APanKeepsTheTouchedPointUnderTheFinger) {
  StartGame(6);
  ASSERT_EQ(CamPos(), kStart);
  const Vector2 press = At(0.5f, 0.7f);
  const Vector3 touched = UnderFinger(press);
  Down(press);
  RunFrames(1);
  for (int i = 1; i <= 5; ++i) {
    const Vector2 finger = press + Vector2(-60.0f, -30.0f) * static_cast<float>(i);
    MoveTo(finger);
    RunFrames(1);
    EXPECT_TRUE(control().isDragScreen);
    const Vector3 under = UnderFinger(finger);
    EXPECT_NEAR(under.x, touched.x, 1e-4f) << "frame " << i;
    EXPECT_NEAR(under.y, touched.y, 1e-4f) << "frame " << i;
  }
  EXPECT_NEAR(CamPos().x, kStart.x + 300 * kUnitsPerPixel, 1e-4f);
  EXPECT_NEAR(CamPos().y, kStart.y + 150 * kUnitsPerPixel, 1e-4f);
  EXPECT_FLOAT_EQ(CamPos().z, -10.0f);
  Up();
  RunFrames(1);
  EXPECT_FALSE(control().isDragScreen);
}

TEST_F(CameraTest, DragsStartingOnAPieceTheTrayOrLowNeverPan) {
  StartGame(6);
  PuzzleController& piece = LoosePiece();  // itself a drag from the tray onto the board
  EXPECT_EQ(CamPos(), kStart);
  const Vector2 onPiece = Screen(GesturePlanner::CellCentre(piece));
  const Vector2 trayPiece = Screen(GesturePlanner::CellCentre(TrayPiece(1)));
  struct Case {
    const char* what;
    Vector2 press;
  } cases[] = {{"on a loose piece", onPiece},
               {"on a tray piece", trayPiece},
               {"on the tray between slots", trayPiece + Vector2(100.0f, -130.0f)},
               {"just under 40 %", At(0.5f, 0.39f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Down(c.press);
    RunFrames(12);  // past the hold time: a pressed piece follows the finger
    const Vector2 path[] = {c.press + Vector2(150, 0), At(0.3f, 0.6f), At(0.6f, 0.8f)};
    for (Vector2 p : path) {
      MoveTo(p);
      RunFrames(3);
      EXPECT_FALSE(control().isDragScreen);
      EXPECT_EQ(CamPos(), kStart);
    }
    Up();
    RunFrames(10);
    EXPECT_EQ(CamPos(), kStart);
  }
  EXPECT_NE(piece.transform()->position(), ViewportToWorld(0.5f, 0.66f));  // the piece did move
}

TEST_F(CameraTest, PanningPastALimitStopsAtIt) {
  StartGame(6);
  struct Case {
    const char* what;
    Vector2 from, to;
    Vector3 expected;
  } cases[] = {{"finger left", At(0.9f, 0.7f), At(0.1f, 0.7f), {-7.0f, kStart.y, -10}},
               {"finger right", At(0.1f, 0.7f), At(0.9f, 0.7f), {-12.0f, kStart.y, -10}},
               {"finger down", At(0.5f, 0.85f), At(0.5f, 0.55f), {kStart.x, 2.0f, -10}},
               {"finger up", At(0.5f, 0.45f), At(0.5f, 0.8f), {kStart.x, -0.6f, -10}},
               {"diagonal", At(0.9f, 0.45f), At(0.1f, 0.95f), {-7.0f, -0.6f, -10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Drag(c.from, c.to);
    EXPECT_NEAR(CamPos().x, c.expected.x, 1e-5f);
    EXPECT_NEAR(CamPos().y, c.expected.y, 1e-5f);
    EXPECT_FLOAT_EQ(CamPos().z, -10.0f);
  }
  // Inside the limits nothing is clamped: half of the way to the right limit.
  Reset();
  Drag(At(0.9f, 0.7f), At(0.9f, 0.7f) - Vector2(1.25f / kUnitsPerPixel, 0));
  EXPECT_NEAR(CamPos().x, -8.25f, 1e-4f);
}

TEST_F(CameraTest, SpreadingZoomsInToThreeClosingZoomsOutToFiveAndAHalf) {
  StartGame(6);
  const Vector2 a = At(0.5f, 0.45f), b = At(0.5f, 0.55f);
  // One step first: 50 px of spread take 0.4 off the size.
  Pinch(a, b, {0, 50}, 1);
  EXPECT_NEAR(Size(), 4.6f, 1e-5f);
  Reset();
  Pinch(a, b, {0, 50}, 20);  // 8 units of size asked for
  EXPECT_FLOAT_EQ(Size(), 3.0f);
  EXPECT_EQ(CamPos(), kStart);  // the zoom keeps the centre and never pans
  Pinch(a, b + Vector2(0, 1000), {0, -50}, 1);
  EXPECT_NEAR(Size(), 3.4f, 1e-5f);
  Pinch(a, b + Vector2(0, 1000), {0, -50}, 20);
  EXPECT_FLOAT_EQ(Size(), 5.5f);
  EXPECT_EQ(CamPos(), kStart);
}

TEST_F(CameraTest, TheLockStopsPanningButNotZooming) {
  StartGame(6);
  control().SetIsLockMoveScreen(true);
  EXPECT_TRUE(control().GetIsLockMoveScreen());
  Drag(At(0.5f, 0.7f), At(0.2f, 0.5f));
  EXPECT_EQ(CamPos(), kStart);
  Pinch(At(0.5f, 0.45f), At(0.5f, 0.55f), {0, 50}, 1);
  EXPECT_NEAR(Size(), 4.6f, 1e-5f);
  Reset();

  // Locked in the middle of a pan: the camera freezes, the pan goes on once unlocked from
  // where the finger is then.
  control().SetIsLockMoveScreen(false);
  const Vector2 press = At(0.5f, 0.7f);
  Down(press);
  RunFrames(1);
  MoveTo(press - Vector2(100, 0));
  RunFrames(1);
  EXPECT_NEAR(CamPos().x, kStart.x + 100 * kUnitsPerPixel, 1e-4f);
  control().isLockMoveScreen = true;
  MoveTo(press - Vector2(200, 0));
  RunFrames(2);
  EXPECT_NEAR(CamPos().x, kStart.x + 100 * kUnitsPerPixel, 1e-4f);
  EXPECT_TRUE(control().isDragScreen);
  control().isLockMoveScreen = false;
  RunFrames(1);
  EXPECT_NEAR(CamPos().x, kStart.x + 100 * kUnitsPerPixel, 1e-4f);
  MoveTo(press - Vector2(300, 0));
  RunFrames(1);
  EXPECT_NEAR(CamPos().x, kStart.x + 200 * kUnitsPerPixel, 1e-4f);
  Up();
  RunFrames(1);
}

TEST_F(CameraTest, AHeldPieceBlocksPanAndZoom) {
  StartGame(6);
  PuzzleController& piece = LoosePiece();
  Down(Screen(GesturePlanner::CellCentre(piece)));
  RunFrames(12);
  ASSERT_TRUE(GameScene::Tray()->currClickPuzzle);
  Finger(1, At(0.5f, 0.85f));
  RunFrames(1);
  for (int i = 1; i <= 5; ++i) {
    engine_->input().PointerMove(1, At(0.5f, 0.85f) - Vector2(0, 60.0f * i));
    RunFrames(1);
  }
  Lift(1);
  RunFrames(1);
  engine_->input().Pinch(100);
  RunFrames(1);
  MoveTo(At(0.2f, 0.8f));
  RunFrames(3);
  EXPECT_FLOAT_EQ(Size(), 5.0f);
  EXPECT_EQ(CamPos(), kStart);
  Up();
  RunFrames(1);
  engine_->input().Pinch(100);  // let go: the wheel works again
  RunFrames(1);
  EXPECT_NEAR(Size(), 4.2f, 1e-5f);
}

TEST_F(CameraTest, VictorySettingsAndThePickerBlockPanAndZoom) {
  StartGame(6);
  GameManager& gm = *GameManager::Instance();
  struct Case {
    const char* what;
    bool GameManager::*flag;
  } cases[] = {{"victory", &GameManager::isVictoryRunning},
               {"settings", &GameManager::isSettingOpen},
               {"background picker", &GameManager::isBackgroundScrollOn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gm.*c.flag = true;
    Drag(At(0.5f, 0.7f), At(0.2f, 0.5f));
    Pinch(At(0.5f, 0.45f), At(0.5f, 0.55f), {0, 50}, 3);
    engine_->input().Pinch(100);
    RunFrames(1);
    EXPECT_EQ(CamPos(), kStart);
    EXPECT_FLOAT_EQ(Size(), 5.0f);
    gm.*c.flag = false;
    engine_->input().Pinch(100);
    RunFrames(1);
    EXPECT_NEAR(Size(), 4.2f, 1e-5f);
    Reset();
  }
}

TEST_F(CameraTest, ExtraFingersKeepTheTouchCountRules) {
  StartGame(6);
  // Two fingers landing in one frame and moving together: no zoom, no pan, and finger 0 left
  // alone afterwards does not pan either (its press was part of a pinch).
  Finger(0, At(0.5f, 0.6f));
  Finger(1, At(0.5f, 0.7f));
  RunFrames(1);
  Finger(0, At(0.3f, 0.5f));
  Finger(1, At(0.3f, 0.6f));
  RunFrames(1);
  Lift(1);
  RunFrames(1);
  MoveTo(At(0.1f, 0.8f));
  RunFrames(2);
  EXPECT_EQ(CamPos(), kStart);
  EXPECT_FLOAT_EQ(Size(), 5.0f);
  Lift(0);
  RunFrames(1);

  // A pan, then a second and a third finger: nothing moves while three are down.
  const Vector2 press = At(0.5f, 0.7f);
  Down(press);
  RunFrames(1);
  MoveTo(press + Vector2(100, 0));
  RunFrames(1);
  const Vector3 panned = CamPos();
  EXPECT_NEAR(panned.x, kStart.x - 100 * kUnitsPerPixel, 1e-4f);
  Finger(1, At(0.5f, 0.5f));
  Finger(2, At(0.5f, 0.85f));
  RunFrames(1);
  engine_->input().PointerMove(1, At(0.5f, 0.45f));
  engine_->input().PointerMove(2, At(0.5f, 0.9f));
  MoveTo(press + Vector2(300, 0));
  RunFrames(1);
  EXPECT_EQ(CamPos(), panned);
  EXPECT_FLOAT_EQ(Size(), 5.0f);
  // Back to two: the pinch takes over.
  Lift(2);
  RunFrames(1);
  engine_->input().PointerMove(1, At(0.5f, 0.45f) - Vector2(0, 50));
  RunFrames(1);
  EXPECT_LT(Size(), 5.0f);
  EXPECT_EQ(CamPos(), panned);
  // Finger 0 leaves first: the pan is over, and finger 1 alone moves nothing.
  Lift(0);
  RunFrames(1);
  const float size = Size();
  for (int i = 1; i <= 4; ++i) {
    engine_->input().PointerMove(1, At(0.5f, 0.45f) + Vector2(80.0f * i, 100.0f * i));
    RunFrames(1);
  }
  EXPECT_FALSE(control().isDragScreen);
  EXPECT_EQ(CamPos(), panned);
  EXPECT_FLOAT_EQ(Size(), size);
  Lift(1);
  RunFrames(1);
  // Nor does a later drag from low on the screen.
  Drag(At(0.5f, 0.35f), At(0.1f, 0.8f));
  EXPECT_EQ(CamPos(), panned);
}

TEST_F(CameraTest, APanResumedAfterAPinchDoesNotJump) {
  StartGame(6);
  const Vector2 press = At(0.7f, 0.8f);
  Down(press);
  RunFrames(1);
  Finger(1, At(0.7f, 0.5f));  // straight below: 200 px apart are 200 px of spread
  RunFrames(1);
  engine_->input().PointerMove(1, At(0.7f, 0.5f) - Vector2(0, 200));
  RunFrames(1);
  ASSERT_NEAR(Size(), 3.4f, 1e-5f);
  Lift(1);
  RunFrames(1);
  EXPECT_EQ(CamPos(), kStart);
  const Vector3 touched = UnderFinger(press);
  MoveTo(press + Vector2(-40, -40));
  RunFrames(1);
  const Vector3 under = UnderFinger(press + Vector2(-40, -40));
  EXPECT_NEAR(under.x, touched.x, 1e-4f);
  EXPECT_NEAR(under.y, touched.y, 1e-4f);
  Up();
  RunFrames(1);
}

TEST_F(CameraTest, CtrlWheelZoomsLikeAPinch) {
  StartGame(6);
  struct Case {
    float delta, size;
  } cases[] = {{50, 4.6f}, {-50, 5.4f}, {1000, 3.0f}, {-1000, 5.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    Reset();
    engine_->input().Pinch(c.delta);
    RunFrames(1);
    EXPECT_NEAR(Size(), c.size, 1e-5f);
    RunFrames(1);  // one frame's worth only
    EXPECT_NEAR(Size(), c.size, 1e-5f);
  }
  // With the screen locked it still zooms; with two fingers down the fingers decide.
  Reset();
  control().isLockMoveScreen = true;
  engine_->input().Pinch(50);
  RunFrames(1);
  EXPECT_NEAR(Size(), 4.6f, 1e-5f);
  Finger(0, At(0.5f, 0.5f));
  Finger(1, At(0.5f, 0.6f));
  RunFrames(1);
  engine_->input().Pinch(50);
  RunFrames(1);
  EXPECT_NEAR(Size(), 4.6f, 1e-5f);
  Lift(0);
  Lift(1);
  RunFrames(1);
}

TEST_F(CameraTest, TheWorldPointPinchZoomsBetweenThreeAndSix) {
  StartGame(6);
  GameManager& gm = *GameManager::Instance();
  gm.isSettingOpen = true;  // keeps the per-frame pinch out; this routine is called by hand
  Finger(0, At(0.5f, 0.5f));
  Finger(1, At(0.5f, 0.6f));
  RunFrames(1);
  control().OnZoomingCamera();  // nothing moved yet: only remembers the fingers
  EXPECT_FALSE(control().isZooming);
  EXPECT_FLOAT_EQ(Size(), 5.0f);
  engine_->input().PointerMove(1, At(0.5f, 0.6f) + Vector2(0, 60));
  RunFrames(1);
  control().OnZoomingCamera();  // apart by 60 px = 0.25 units: size - 0.5
  EXPECT_TRUE(control().isZooming);
  EXPECT_NEAR(Size(), 4.5f, 1e-4f);
  engine_->input().PointerMove(1, At(0.5f, 0.6f));
  RunFrames(1);
  control().OnZoomingCamera();  // together by 60 px at size 4.5 = 0.225 units: size + 0.45
  EXPECT_NEAR(Size(), 4.95f, 1e-4f);
  engine_->input().PointerMove(1, At(0.5f, 0.6f) - Vector2(0, 200));
  RunFrames(1);
  control().OnZoomingCamera();
  EXPECT_FLOAT_EQ(Size(), 6.0f);
  engine_->input().PointerMove(1, At(0.5f, 1.0f));
  RunFrames(1);
  control().OnZoomingCamera();
  EXPECT_FLOAT_EQ(Size(), 3.0f);
  // The flag holds while fingers stay down and clears once none is.
  gm.isSettingOpen = false;
  Lift(1);
  RunFrames(2);
  EXPECT_TRUE(control().isZooming);
  Lift(0);
  RunFrames(1);
  EXPECT_TRUE(control().isZooming);  // the release frame still counts finger 0
  RunFrames(1);
  EXPECT_FALSE(control().isZooming);
}

// From 9:21 (and narrower) to square, the camera and the canvas together keep the board, the
// dock and the toolbar on the screen, and a canvas unit keeps the world size it has at 9:20, so
// the tray's pieces keep their size against the board's.
TEST_F(CameraTest, TheBoardAndTheTrayStayWholeOnNarrowAndWideScreens) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{400, 1300}, {1080, 2520}, {540, 1200}, {1080, 2400}, {1000, 1000}};
  engine_->SetScreenSize(sizes[0].w, sizes[0].h);
  StartGame(6);
  auto onScreen = [&](Vector3 world, float margin = 0) {
    const Vector3 s = cam().WorldToScreenPoint(world);
    return s.x >= -margin && s.y >= -margin && s.x <= engine_->screenWidth() + margin &&
           s.y <= engine_->screenHeight() + margin;
  };
  auto uiOnScreen = [&](const std::string& name) {
    auto go = engine::GameObject::Find(name);
    if (!go) return ::testing::AssertionFailure() << "no " << name;
    Vector3 c[4];
    static_cast<engine::RectTransform*>(go->transform())->GetWorldCorners(c);
    for (const Vector3& p : c)
      if (!onScreen(p, 0.5f)) return ::testing::AssertionFailure() << name << " is cut off";
    return ::testing::AssertionSuccess();
  };
  auto cellOnScreen = [&](const PuzzleController& pc) {
    const Vector3 c = GesturePlanner::CellCentre(pc);
    const float h = GesturePlanner::CellWorldSize(pc) / 2;
    for (Vector3 d : {Vector3(-h, -h, 0), Vector3(h, -h, 0), Vector3(-h, h, 0), Vector3(h, h, 0)})
      if (!onScreen(c + d)) return false;
    return true;
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    engine_->SetScreenSize(s.w, s.h);
    RunFrames(1);
    for (const char* name :
         {"PuzzleScroll", "Viewport", "ShowCornerPuzzleButton", "MoveInPuzzle", "HomeButton"})
      EXPECT_TRUE(uiOnScreen(name));
    // Slots kTraySlot canvas units apart are kTraySlot x 10 / 2400 world units apart on every
    // screen.
    const float slot = TrayPiece(1).node()->position().x - TrayPiece(0).node()->position().x;
    EXPECT_NEAR(slot, board_geometry::kTraySlot * 10.0f / 2400, 1e-4f);
    EXPECT_TRUE(cellOnScreen(TrayPiece(0)));
  }
  // Every piece at home (put there as a restored board puts them), seen on every screen.
  engine::Transform* boardNode = GameScene::BoardNode();
  for (const auto& go : board().defaultPieces) {
    PuzzleController& pc = *go->GetComponent<PuzzleController>();
    pc.node()->SetParent(boardNode, true);
    pc.SetScalePuzzle(R());
    pc.isInScroll = false;
    pc.SetToRightPos();
  }
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    engine_->SetScreenSize(s.w, s.h);
    RunFrames(1);
    for (const auto& go : board().defaultPieces) {
      const PuzzleController& pc = *go->GetComponent<PuzzleController>();
      EXPECT_TRUE(cellOnScreen(pc)) << "piece " << pc.idPositionX << "," << pc.idPositionY;
    }
  }
}

// The dock's top stays at 30 % of a taller screen, where leaving the tray upward pulls a piece.
class NarrowScreenTest : public CameraTest, public ::testing::WithParamInterface<Vector2> {};

TEST_P(NarrowScreenTest, AFingerStraightUpPullsATrayPieceOut) {
  const Vector2 screen = GetParam();
  engine_->SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
  StartGame(6);
  PuzzleController& pc = TrayPiece(1);
  const Vector2 at = Screen(GesturePlanner::CellCentre(pc));
  Down(at);
  RunFrames(1);
  for (int i = 1; i <= 40; ++i) {
    MoveTo(at + Vector2(0, screen.y * 0.5f * static_cast<float>(i) / 40));
    RunFrames(1);
  }
  EXPECT_FALSE(pc.isInScroll);
  Up();
  RunFrames(5);
  EXPECT_FALSE(pc.isInScroll);
}

INSTANTIATE_TEST_SUITE_P(NineByTwentyOneAndNarrower, NarrowScreenTest,
                         ::testing::Values(Vector2(1080, 2520), Vector2(400, 1300)),
                         [](const ::testing::TestParamInfo<Vector2>& info) {
                           return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.y));
                         });

// The mouse wheel alone: over the board it zooms as a pinch of 40 pixels a step does; over the
// tray it scrolls the tray (half a slot a step) and leaves the camera alone, also after a piece
// has left the tray, which switches the tray's scroll view off.
TEST_F(CameraTest, TheWheelZoomsOverTheBoardAndScrollsTheTray) {
  StartGame(6);
  auto wheel = [&](Vector2 at, float steps) {
    engine_->input().Wheel(at, {0, steps});
    RunFrames(1);
  };
  const Vector2 board = At(0.5f, 0.7f);
  wheel(board, 1);
  EXPECT_NEAR(Size(), 5.0f - 40 * 0.008f, 1e-5f);
  wheel(board, -2);
  EXPECT_NEAR(Size(), 5.0f + 40 * 0.008f, 1e-5f);
  wheel(board, -10);
  EXPECT_NEAR(Size(), 5.5f, 1e-5f);
  RunFrames(1);  // one frame's worth only
  EXPECT_NEAR(Size(), 5.5f, 1e-5f);
  Reset();
  RunFrames(1);  // the canvas follows the zoom in the next frame

  auto slot0 = [&] { return TrayPiece(0).node()->position().x; };
  const float step = 100 * 10.0f / 2400;  // world units
  const Vector2 tray = Screen(GesturePlanner::CellCentre(TrayPiece(1)));
  float before = slot0();
  wheel(tray, -1);  // towards the user: on along the tray
  EXPECT_NEAR(slot0(), before - step, 1e-4f);
  wheel(tray, 1);
  EXPECT_NEAR(slot0(), before, 1e-4f);
  EXPECT_FLOAT_EQ(Size(), 5.0f);

  PuzzleController& loose = LoosePiece();
  ASSERT_FALSE(GameScene::Tray()->puzzleScroll->enabled());
  before = slot0();
  wheel(tray, -2);
  EXPECT_NEAR(slot0(), before - 2 * step, 1e-4f);
  EXPECT_FLOAT_EQ(Size(), 5.0f);

  // A held piece keeps the camera still, and one just out of the tray keeps the tray still.
  Down(Screen(GesturePlanner::CellCentre(loose)));
  RunFrames(12);
  ASSERT_TRUE(GameScene::Tray()->currClickPuzzle);
  wheel(board, 1);
  EXPECT_FLOAT_EQ(Size(), 5.0f);
  Up();
  RunFrames(2);
  PuzzleController& next = InSight(4, 4);
  const Vector2 press = Screen(GesturePlanner::CellCentre(next));
  Down(press);
  RunFrames(1);
  for (int i = 1; i <= 12; ++i) {
    MoveTo(press + Vector2(0, 70.0f * i));
    RunFrames(1);
  }
  ASSERT_FALSE(next.isInScroll);
  before = slot0();
  wheel(tray, -1);
  EXPECT_FLOAT_EQ(slot0(), before);
  Up();
  RunFrames(2);
}
