// A piece held with the desktop's mouse: the point the pointer grabbed stays under it, on the
// board and out of the tray, where a finger's piece rides 0.8 r above the finger.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

class MouseDragTest : public GameSceneTest {
 protected:
  void MouseDown(Vector2 screen) {
    engine_->input().PointerDown(0, screen, engine::PointerSource::Mouse);
  }
  Vector3 World(Vector2 screen) {
    return engine::Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 0});
  }
  // Where the point of the piece grabbed at `pressWorld` lies now, as seen from the piece.
  Vector3 Grabbed(const PuzzleController& pc, Vector3 local) {
    return pc.node()->TransformPoint(local);
  }
  Vector3 LocalOf(const PuzzleController& pc, Vector3 world) {
    return pc.node()->InverseTransformPoint(Vector3(world.x, world.y, pc.node()->position().z));
  }
};

TEST_F(MouseDragTest, ABoardPieceKeepsTheGrabbedPointUnderTheMouse) {
  StartGame(6);
  PuzzleController& pc = InSight(0, 0);
  DragTo(pc, ViewportToWorld(0.6f, 0.6f));  // far from its home in the top-left corner
  ASSERT_FALSE(pc.isInScroll);
  ASSERT_FALSE(pc.isInRightPos);
  // Pressed off the cell's centre, towards a corner.
  const float cell = GesturePlanner::CellWorldSize(pc);
  const Vector2 press = Screen(GesturePlanner::CellCentre(pc) + Vector3(0.3f, -0.25f, 0) * cell);
  const Vector3 local = LocalOf(pc, World(press));
  MouseDown(press);
  RunFrames(1);
  for (int i = 1; i <= 20; ++i) {
    const Vector2 pointer = press + Vector2(-9.0f, 12.0f) * static_cast<float>(i);
    MoveTo(pointer);
    RunFrames(1);
    if (i < 10) continue;  // the hold time: a press, not yet a drag
    const Vector3 at = Grabbed(pc, local), under = World(pointer);
    EXPECT_NEAR(at.x, under.x, 1e-3f) << "frame " << i;
    EXPECT_NEAR(at.y, under.y, 1e-3f) << "frame " << i;
  }
  const Vector3 dropped = pc.node()->position();
  Up();
  RunFrames(3);
  EXPECT_EQ(pc.node()->position(), dropped);  // dropped where it was seen
  EXPECT_FALSE(pc.isHeld);
}

// Out of the tray the piece grows to its board size about the grabbed point.
TEST_F(MouseDragTest, APieceLeavingTheTrayGrowsAboutTheGrabbedPoint) {
  StartGame(6);
  PuzzleController& pc = TrayPiece(1);
  const float cell = GesturePlanner::CellWorldSize(pc);
  const Vector2 press = Screen(GesturePlanner::CellCentre(pc) + Vector3(-0.2f, 0.2f, 0) * cell);
  const Vector3 local = LocalOf(pc, World(press));
  MouseDown(press);
  RunFrames(1);
  const float up = engine_->screenHeight() * 0.35f;
  Vector2 pointer = press;
  for (int i = 1; i <= 20; ++i) {
    pointer = press + Vector2(0, up * static_cast<float>(i) / 20);
    MoveTo(pointer);
    RunFrames(1);
  }
  ASSERT_FALSE(pc.isInScroll);
  EXPECT_GT(GesturePlanner::CellWorldSize(pc), cell * 1.5f);  // board size now
  const Vector3 at = Grabbed(pc, local), under = World(pointer);
  EXPECT_NEAR(at.x, under.x, 1e-3f);
  EXPECT_NEAR(at.y, under.y, 1e-3f);
  Up();
  RunFrames(3);
}
