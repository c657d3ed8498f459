// A player's hand on the pieces: press, hold, drag, drop, snap home and merge.
#include <gtest/gtest.h>

#include "board/board_geometry.h"
#include "board/game_config.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

class PieceTest : public GameSceneTest {
 protected:
  // A board piece at home column x, row y, pulled out of the tray and dropped loose at `at`.
  PuzzleController& Loose(int x, int y, Vector3 at) {
    PuzzleController& pc = InSight(x, y);
    DragTo(pc, at);
    EXPECT_FALSE(pc.isInScroll);
    EXPECT_FALSE(pc.isInRightPos);
    return pc;
  }
  PlayerController& tray() { return *GameScene::Tray(); }
  Vector3 Centre() { return ViewportToWorld(0.5f, 0.66f); }
  float Cell() {
    return board_geometry::kBoardExtent * board_geometry::kBoardScale / board().size.x;
  }  // world spacing of the cells
};

TEST_F(PieceTest, ATapNeverMovesAPiece) {
  StartGame(6);
  PuzzleController& inTray = TrayPiece(0);
  const Vector3 before = inTray.transform()->position();
  Tap(inTray);
  EXPECT_TRUE(inTray.isInScroll);
  EXPECT_EQ(inTray.transform()->position(), before);
  EXPECT_EQ(board().contentPuzzleScroll->GetChild(0), inTray.transform());

  PuzzleController& loose = Loose(3, 3, Centre());
  const Vector3 there = loose.transform()->position();
  // Held for 8 frames (0.13 s) with the finger wandering: still a tap.
  Vector2 at = Screen(GesturePlanner::CellCentre(loose));
  Down(at);
  for (int i = 1; i <= 8; ++i) {
    MoveTo(at + Vector2(10.0f * i, 25.0f * i));
    RunFrames(1);
  }
  EXPECT_EQ(loose.transform()->position(), there);
  Up();
  RunFrames(2);
  EXPECT_EQ(loose.transform()->position(), there);
  EXPECT_FALSE(loose.isHeld);
  EXPECT_FALSE(tray().currClickPuzzle);
}

TEST_F(PieceTest, AfterTheHoldThePieceRidesAboveTheFinger) {
  StartGame(6);
  PuzzleController& pc = Loose(2, 2, Centre());
  const Vector3 pivot = pc.transform()->position();
  const Vector3 press = GesturePlanner::CellCentre(pc);
  Down(Screen(press));
  RunFrames(8);  // 0.133 s
  EXPECT_EQ(pc.transform()->position(), pivot);
  RunFrames(2);  // past 0.15 s
  const Vector3 p = pc.transform()->position();
  EXPECT_NEAR(p.x, pivot.x, 1e-3f);
  EXPECT_NEAR(p.y, pivot.y + 0.8f * R(), 1e-3f);
  // The finger in the top 10 %: a loose piece still under the top edge stops.
  MoveTo(Screen(ViewportToWorld(0.5f, 0.95f)));
  RunFrames(2);
  EXPECT_NEAR(pc.transform()->position().y, pivot.y + 0.8f * R(), 1e-3f);
  // In the side margin it slides only vertically.
  for (const float vy : {0.7f, 0.55f}) {
    const Vector3 finger = ViewportToWorld(0.98f, vy);
    MoveTo(Screen(finger));
    RunFrames(2);
    EXPECT_NEAR(pc.transform()->position().x, pivot.x, 1e-3f);
    EXPECT_NEAR(pc.transform()->position().y, finger.y - (press.y - pivot.y) + 0.8f * R(), 1e-3f);
  }
  Up();
  RunFrames(2);
}

TEST_F(PieceTest, ADropCloseToHomeFliesHomeAndCounts) {
  StartGame(6);
  PuzzleController& pc = InSight(0, 4);  // a border piece
  const int before = GameManager::Instance()->currentScore;
  DragTo(pc, GesturePlanner::HomePivot(pc) + Vector3(0.2f * R() * 0.9f, 0, 0));
  EXPECT_TRUE(pc.isInRightPos);
  EXPECT_EQ(GameManager::Instance()->currentScore, before + 1);
  RunFrames(20);
  EXPECT_FALSE(pc.enabled());
  EXPECT_FALSE(pc.collider2D->enabled());
  EXPECT_EQ(pc.transform()->localPosition(), Vector3(pc.rightPos.x, pc.rightPos.y, 0));
  EXPECT_EQ(board().totalCornerNotInPos, 19);  // a border piece
  // Too far: it stays loose where it was dropped.
  PuzzleController& far = InSight(2, 2);
  DragTo(far, GesturePlanner::HomePivot(far) + Vector3(0.3f * R(), 0, 0));
  EXPECT_FALSE(far.isInRightPos);
  EXPECT_EQ(board().outScrollPuzzle, 1);
}

TEST_F(PieceTest, ADropLowIsRaisedAboveTheTray) {
  StartGame(6);
  PuzzleController& pc = Loose(2, 2, Centre());
  // Drag it down to just above the tray's top edge (30 % of the screen) and let go.
  const Vector3 start = pc.transform()->position();
  const Vector3 press = GesturePlanner::CellCentre(pc);
  Down(Screen(press));
  RunFrames(12);
  const Vector3 target = ViewportToWorld(0.5f, 0.33f);
  MoveTo(Screen(target - Vector3(0, 0.8f * R(), 0) + (press - start)));
  RunFrames(3);
  const float y = pc.transform()->position().y;
  Up();
  RunFrames(2);
  EXPECT_NEAR(pc.transform()->position().y, y + 1.6f, 1e-4f);
}

// The neighbour windows on all four sides, each bound tried just inside and just outside. Each
// row is one pair of grid neighbours: the neighbour is dropped loose, then the other piece is
// dropped first where it must stay loose, then where it must join.
TEST_F(PieceTest, NeighbourWindows) {
  struct Side {
    const char* name;
    int dx, dy;          // the dropped piece's cell relative to its neighbour's
    Vector2 along;       // unit step on screen from the neighbour towards the dropped piece
    float inner, outer;  // the window along that step, in r
  } sides[] = {{"right of", 1, 0, {1, 0}, 0.62f, 1.0f},
               {"left of", -1, 0, {-1, 0}, 0.62f, 1.0f},
               {"above", 0, -1, {0, 1}, 0.57f, 0.95f},
               {"below", 0, 1, {0, -1}, 0.57f, 0.95f}};
  constexpr float kTol = 0.18f, kEps = 0.01f;
  for (const Side& side : sides) {
    TearDown();
    SetUp();
    StartGame(6);
    const Vector2 across(side.along.y, side.along.x);
    const float mid = (side.inner + side.outer) / 2;
    struct Row {
      const char* bound;
      float outAlong, outAcross, inAlong, inAcross;
    } rows[] = {{"inner", side.inner - kEps, 0, side.inner + kEps, 0},
                {"outer", side.outer + kEps, 0, side.outer - kEps, 0},
                {"off-axis", mid, kTol + kEps, mid, -(kTol - kEps)}};
    for (int i = 0; i < 3; ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(testing::Message()
                   << "dropped " << side.name << " its neighbour, " << row.bound << " bound");
      // Pairs in rows or columns 0, 2 and 4 are no neighbours of one another.
      const int nx = side.dx ? (side.dx > 0 ? 2 : 3) : 2 * i,
                ny = side.dx ? 2 * i : (side.dy > 0 ? 2 : 3);
      const Vector3 anchor = side.dx ? ViewportToWorld(0.45f, 0.8f - 0.12f * i)
                                     : ViewportToWorld(0.22f + 0.28f * i, 0.64f);
      PuzzleController& n = Loose(nx, ny, anchor);
      PuzzleController& s = InSight(nx + side.dx, ny + side.dy);
      auto at = [&](float a, float c) {
        const Vector2 off = (side.along * a + across * c) * R();
        return n.transform()->position() + Vector3(off, 0);
      };
      for (const Vector3 drop : {at(row.outAlong, row.outAcross), at(row.inAlong, row.inAcross)})
        ASSERT_GT(engine::Distance(drop, GesturePlanner::HomePivot(s)), 0.3f * R());
      DragTo(s, at(row.outAlong, row.outAcross));
      RunFrames(5);
      EXPECT_FALSE(s.isMerged || n.isMerged) << "outside the window";
      ASSERT_FALSE(s.isInScroll || s.isInRightPos);
      const Vector3 still = n.transform()->position();
      DragTo(s, at(row.inAlong, row.inAcross));
      RunFrames(30);
      EXPECT_TRUE(s.isMerged && n.isMerged) << "inside the window";
      if (!s.isMerged) continue;
      // The dropped piece's search made the group: it is child 0, the neighbour child 1, and it
      // glided to sit exactly beside the neighbour.
      engine::Transform* group = s.transform()->parent();
      EXPECT_EQ(group->owner()->name, "Parent " + s.gameObject()->name);
      EXPECT_EQ(group->parent(), GameScene::BoardNode());
      EXPECT_EQ(group->GetChild(0), s.transform());
      EXPECT_EQ(group->GetChild(1), n.transform());
      const Vector3 gap = s.transform()->position() - n.transform()->position();
      EXPECT_NEAR(gap.x, side.dx * Cell(), 1e-4f);
      EXPECT_NEAR(gap.y, -side.dy * Cell(), 1e-4f);
      EXPECT_EQ(board().outScrollPuzzle, 0);
      EXPECT_GT(s.lightUp(), 0.0f);  // the glide's end lit the group
      EXPECT_EQ(n.transform()->position(), still) << "the neighbour stays still";
    }
  }
}

TEST_F(PieceTest, GroupsJoinLoosePiecesAndOtherGroups) {
  StartGame(6);
  // Two pairs, far apart: (1,1)+(2,1) and (1,2)+(2,2)... made into one block of four.
  PuzzleController& a = Loose(1, 1, ViewportToWorld(0.3f, 0.75f));
  PuzzleController& b = InSight(2, 1);
  DragTo(b, a.transform()->position() + Vector3(Cell(), 0, 0));
  ASSERT_TRUE(a.isMerged && b.isMerged);
  PuzzleController& c = Loose(1, 2, ViewportToWorld(0.3f, 0.6f));
  PuzzleController& d = InSight(2, 2);
  DragTo(d, c.transform()->position() + Vector3(Cell(), 0, 0));
  ASSERT_TRUE(c.isMerged && d.isMerged);
  engine::Transform* upper = a.transform()->parent();
  engine::Transform* lower = c.transform()->parent();
  auto upperGo = upper->gameObject(), lowerGo = lower->gameObject();
  ASSERT_NE(upper, lower);
  // Drag the lower group (by c) under the upper one: the upper's members move into it.
  DragTo(c, a.transform()->position() + Vector3(0, -Cell(), 0));
  RunFrames(30);
  EXPECT_EQ(a.transform()->parent(), c.transform()->parent());
  EXPECT_EQ(lower->childCount(), 4);
  EXPECT_FALSE(upperGo.alive());
  EXPECT_EQ(c.transform()->parent(), lower);
  const Vector3 gap = c.transform()->position() - a.transform()->position();
  EXPECT_NEAR(gap.y, -Cell(), 1e-4f);
  EXPECT_NEAR(gap.x, 0, 1e-4f);

  // A loose piece next to the group joins it as the last child and the group glides to it.
  PuzzleController& e = Loose(3, 1, ViewportToWorld(0.75f, 0.8f));
  const Vector3 ePos = e.transform()->position();
  DragTo(b, ePos - Vector3(Cell(), 0, 0) + Vector3(-0.03f * R(), 0.05f * R(), 0));
  RunFrames(30);
  EXPECT_EQ(e.transform()->parent(), lower);
  EXPECT_EQ(lower->GetChild(lower->childCount() - 1), e.transform());
  EXPECT_NEAR(e.transform()->position().x, ePos.x, 1e-4f);  // the loose piece stayed still
  EXPECT_NEAR(b.transform()->position().x, ePos.x - Cell(), 1e-4f);

  // The whole group goes home when the pressed member is dropped near its home.
  DragTo(a, GesturePlanner::HomePivot(a));
  RunFrames(40);
  for (PuzzleController* p : {&a, &b, &c, &d, &e}) EXPECT_TRUE(p->isInRightPos);
  EXPECT_FALSE(lowerGo.alive());
}

TEST_F(PieceTest, AGroupNeverEntersTheTray) {
  StartGame(6);
  PuzzleController& a = Loose(2, 2, Centre());
  PuzzleController& b = InSight(3, 2);
  DragTo(b, a.transform()->position() + Vector3(Cell(), 0, 0));
  ASSERT_TRUE(b.isMerged);
  const float y = a.transform()->position().y;
  const Vector3 press = GesturePlanner::CellCentre(a);
  const Vector3 groupAtPress = a.transform()->parent()->position();
  Down(Screen(press));
  RunFrames(12);
  const float lifted = a.transform()->position().y;
  EXPECT_NEAR(lifted, y + 0.8f * R(), 1e-3f);
  // Down into the tray: the group only slides sideways there.
  for (int i = 1; i <= 10; ++i) {
    MoveTo(Screen(press + Vector3(0.02f * i, -0.6f * i, 0)));
    RunFrames(1);
  }
  EXPECT_GT(engine::Camera::main()->WorldToViewportPoint(a.transform()->position()).y, 0.3f);
  // In a side margin the group slides only vertically.
  const Vector3 before = a.transform()->position();
  const Vector3 finger = ViewportToWorld(0.97f, 0.6f);
  MoveTo(Screen(finger));
  RunFrames(2);
  EXPECT_NEAR(a.transform()->position().x, before.x, 1e-3f);
  EXPECT_NEAR(a.transform()->parent()->position().y,
              finger.y - (press.y - groupAtPress.y) + 0.8f * R(), 1e-3f);
  Up();
  RunFrames(3);
  EXPECT_TRUE(a.isMerged);
  EXPECT_FALSE(a.isInScroll);
  EXPECT_FALSE(b.isInScroll);
}

// However far past the screen's edge the finger goes, a loose piece comes to rest where some
// camera position within the pan limits shows its whole cell above the tray.
TEST_F(PieceTest, ALoosePieceComesToRestWithinReach) {
  StartGame(10);
  engine::Camera* cam = engine::Camera::main();
  const float h = cam->orthographicSize, w = h * cam->aspect();
  struct Case {
    const char* name;
    float vx, vy;  // where the finger jumps to, in viewport units of the camera
  } cases[] = {{"far below the screen", 0.5f, -1.5f},
               {"up out of the right margin", 0.98f, 3.0f},
               {"up out of the left margin", 0.02f, 2.0f},
               {"down out of the right margin", 0.99f, -2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleController& pc = TrayPiece(0);
    DragTo(pc, Centre());
    const Vector3 press = GesturePlanner::CellCentre(pc);
    Down(Screen(press));
    RunFrames(12);
    MoveTo(Screen(ViewportToWorld(c.vx, c.vy)));
    RunFrames(2);
    Up();
    RunFrames(3);
    ASSERT_FALSE(pc.isInScroll || pc.isMerged || pc.isInRightPos);
    const Vector3 cell = GesturePlanner::CellCentre(pc);
    const float half = GesturePlanner::CellWorldSize(pc) / 2;
    EXPECT_GE(cell.x - half, GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_LEFT - w - 1e-4f);
    EXPECT_LE(cell.x + half, GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_RIGHT + w + 1e-4f);
    EXPECT_GE(cell.y - half, GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_DOWN - h + 0.8f * h - 1e-4f);
    EXPECT_LE(cell.y + half, GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_UP + h + 1e-4f);
  }
}

// A piece at home lies flat at its place for good, whatever lands, joins or flies beside it.
TEST_F(PieceTest, APieceAtHomeNeverMovesAgain) {
  StartGame(10);
  PuzzleController& home = InSight(3, 2);
  auto expectAtHome = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(home.isInRightPos);
    EXPECT_FALSE(home.isMerged);
    EXPECT_EQ(home.transform()->parent(), GameScene::BoardNode());
    EXPECT_LT(engine::Distance(home.transform()->localPosition(),
                               Vector3(home.rightPos.x, home.rightPos.y, 0)),
              1e-5f);
    EXPECT_FALSE(home.enabled());
    EXPECT_FALSE(home.collider2D->enabled());
    auto r = home.GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(r->materials[0]->GetFloat(engine::PieceShader::kShadow), 0.0f) << "no drop shadow";
    EXPECT_EQ(r->sortingOrder, 0);
  };
  // Dropped right on its home it lands within the release itself.
  DragTo(home, GesturePlanner::HomePivot(home));
  ASSERT_TRUE(home.isInRightPos);
  expectAtHome("landing");
  // Its left neighbour dropped beside it, not home: no merge with a piece at home.
  PuzzleController& left = InSight(2, 2);
  DragTo(left, GesturePlanner::HomePivot(left) - Vector3(0.3f * R(), 0, 0));
  RunFrames(20);
  EXPECT_FALSE(left.isMerged);
  expectAtHome("a neighbour dropped beside it");
  // The piece above that one joins it; the pair is then sent home beside it.
  PuzzleController& above = InSight(2, 1);
  DragTo(above, left.transform()->position() + Vector3(0, Cell(), 0));
  RunFrames(20);
  ASSERT_TRUE(above.isMerged && left.isMerged);
  expectAtHome("a group made beside it");
  DragTo(above, GesturePlanner::HomePivot(above) + Vector3(0.1f * R(), 0, 0));
  RunFrames(20);
  EXPECT_TRUE(left.isInRightPos && above.isInRightPos);
  expectAtHome("a group sent home beside it");
}

// A press on a piece on its way home (sent from afar, as the hint sends pieces) takes nothing:
// the flight ends at home and no piece stays held, which would keep the camera still for good.
TEST_F(PieceTest, APressOnAPieceFlyingHomeTakesNothing) {
  StartGame(6);
  PuzzleController& pc = Loose(2, 2, ViewportToWorld(0.85f, 0.58f));
  ASSERT_GT(engine::Distance(pc.transform()->position(), GesturePlanner::HomePivot(pc)), 1.2f);
  pc.MoveToRightPos();
  RunFrames(1);
  ASSERT_TRUE(pc.enabled()) << "still flying";
  Down(Screen(GesturePlanner::CellCentre(pc)));
  RunFrames(20);
  Up();
  RunFrames(2);
  EXPECT_FALSE(tray().currClickPuzzle);
  EXPECT_FALSE(pc.isHeld);
  EXPECT_FALSE(pc.enabled());
  EXPECT_FALSE(pc.collider2D->enabled());
  EXPECT_LT(
      engine::Distance(pc.transform()->localPosition(), Vector3(pc.rightPos.x, pc.rightPos.y, 0)),
      1e-5f);
  EXPECT_EQ(board().outScrollPuzzle, 0);
}

// Every member of a released group searches for neighbours, not only the pressed one.
TEST_F(PieceTest, EveryMemberOfAReleasedGroupSearches) {
  StartGame(6);
  PuzzleController& a = Loose(1, 2, ViewportToWorld(0.25f, 0.8f));
  PuzzleController& b = InSight(2, 2);
  DragTo(b, a.transform()->position() + Vector3(Cell(), 0, 0));
  RunFrames(20);
  ASSERT_TRUE(a.isMerged && b.isMerged);
  PuzzleController& c = Loose(3, 2, ViewportToWorld(0.7f, 0.62f));
  // Pressed by a, the group comes to rest with b (not a) beside c.
  DragTo(a, c.transform()->position() - Vector3(2 * Cell() + 0.1f * R(), 0.05f * R(), 0));
  RunFrames(20);
  EXPECT_TRUE(c.isMerged);
  EXPECT_EQ(c.transform()->parent(), a.transform()->parent());
  EXPECT_NEAR((c.transform()->position() - b.transform()->position()).x, Cell(), 1e-4f);
}

// A group sent home lights nothing, not even a neighbour already home.
TEST_F(PieceTest, AGroupSentHomeLightsNothing) {
  StartGame(6);
  PuzzleController& placed = InSight(4, 3);
  DragTo(placed, GesturePlanner::HomePivot(placed));
  PuzzleController& a = Loose(2, 3, ViewportToWorld(0.3f, 0.8f));
  PuzzleController& b = InSight(3, 3);
  DragTo(b, a.transform()->position() + Vector3(Cell(), 0, 0));
  RunFrames(40);  // the merge's flash is over
  ASSERT_TRUE(a.isMerged && b.isMerged && placed.isInRightPos);
  ASSERT_LE(b.lightUp(), 0.01f);
  DragTo(b, GesturePlanner::HomePivot(b));
  ASSERT_TRUE(a.isInRightPos && b.isInRightPos);
  for (int i = 0; i < 20; ++i) {
    RunFrames(1);
    for (PuzzleController* p : {&placed, &a, &b}) EXPECT_LE(p->lightUp(), 0.01f);
  }
  EXPECT_FALSE(a.enabled() || b.enabled());
}

// A piece sent home while it still glides into a group (the hint takes it: it is not merged
// yet) leaves the group and lands exactly home, where the glide no longer moves it.
TEST_F(PieceTest, APieceSentHomeWhileGlidingLandsHome) {
  StartGame(6);
  PuzzleController& n = Loose(2, 2, ViewportToWorld(0.55f, 0.62f));
  PuzzleController& s = InSight(3, 2);
  std::deque<GesturePlanner::Step> steps;
  ASSERT_TRUE(GesturePlanner::PlanMove(
      s, n.transform()->position() + Vector3(Cell() + 0.3f * R(), 0.1f * R(), 0), steps));
  while (steps.back().kind == GesturePlanner::Step::Wait) steps.pop_back();  // right after the drop
  Play(std::move(steps), 0);
  ASSERT_FALSE(s.isMerged) << "still gliding";
  ASSERT_NE(s.transform()->parent(), GameScene::BoardNode());
  s.MoveToRightPos();
  for (int i = 0; i < 40; ++i) RunFrames(1);
  EXPECT_TRUE(s.isInRightPos);
  EXPECT_FALSE(s.isMerged);
  EXPECT_EQ(s.transform()->parent(), GameScene::BoardNode());
  EXPECT_LT(
      engine::Distance(s.transform()->localPosition(), Vector3(s.rightPos.x, s.rightPos.y, 0)),
      1e-5f);
  EXPECT_FALSE(s.enabled());
}
