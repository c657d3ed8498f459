#include "puzzle/gesture_planner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/board_geometry.h"
#include "board/game_config.h"
#include "board/piece_shape_generator.h"
#include "board/puzzle_generator.h"
#include "game/game_scene.h"
#include "pieces/puzzle_controller.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/camera.h"
#include "scenes/scene_geometry.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Where the finger may end so that a held piece follows it (the drag rules leave 5 % margins at
// the sides and the top 10 %; a group stops above the bottom 35 %, and a single piece must stay
// above the dock, which would take it back).
constexpr float kMinVx = 0.06f, kMaxVx = 0.94f, kMaxVy = 0.88f;
constexpr float kMinVyPiece = 0.34f, kMinVyGroup = 0.37f;
// A press on the board lands above the dock: a press on the dock belongs to the tray.
constexpr float kMinBoardPressVy = 0.32f;
// The dock stands on a banner at the foot while one shows: every bound above the dock rises.
float MinBoardPressVy() { return kMinBoardPressVy + GameScene::BottomInset(); }
// A press in the tray lands inside its visible strip, clear of the mask's edges.
constexpr float kTrayPressMinVx = 0.04f, kTrayPressMaxVx = 0.96f;
constexpr float kTrayExitVy = 0.36f;  // past the dock's top edge at 30 %: the piece comes out
constexpr float kPressInCell = 0.4f;  // press within this fraction of a cell from its centre
constexpr int kHoldFrames = 12;       // past the 0.15 s that turns a press into a drag
constexpr int kMoveFrames = 8;
// The layers a press can land on (all but "Ignore Raycast" and "UI").
constexpr int kPressLayers = ~((1 << 2) | (1 << 5));

using GameScene::Ratio;

// The press coordinate nearest `centre` within [lo, hi]; false when the range is empty.
bool Pick(float centre, float lo, float hi, float& out) {
  if (lo > hi + 1e-5f) return false;
  out = std::clamp(centre, lo, std::max(lo, hi));
  return true;
}

}  // namespace

bool GesturePlanner::PressTakes(const PuzzleController& pc, Vector3 world) {
  // Colliders follow their pieces at the fixed steps: one not there yet is no obstacle, another
  // piece's collider on top is.
  auto hit = engine::Physics2D::OverlapPoint(Vector2(world), kPressLayers);
  return !hit || hit->gameObject() == pc.gameObject() ||
         !hit->gameObject()->GetComponent<PuzzleController>();
}

Vector2 GesturePlanner::ToScreen(Vector3 w) {
  Vector3 s = engine::Camera::main()->WorldToScreenPoint(w);
  return Vector2(s.x, s.y);
}

bool GesturePlanner::OnScreen(Vector2 s) {
  const engine::Engine& e = engine::Engine::Current();
  return std::isfinite(s.x) && std::isfinite(s.y) && s.x >= 0 && s.y >= 0 &&
         s.x <= e.screenWidth() - 1 && s.y <= e.screenHeight() - 1;
}

Vector3 GesturePlanner::HomePivot(const PuzzleController& pc) {
  return GameScene::BoardNode()->TransformPoint(Vector3(pc.rightPos.x, pc.rightPos.y, 0));
}

Vector3 GesturePlanner::CellCentre(const PuzzleController& pc) {
  return pc.node()->TransformPoint(Vector3(PieceShapeGenerator::CellCentre(), 0));
}

float GesturePlanner::CellWorldSize(const PuzzleController& pc) {
  return PieceShapeGenerator::kCellSize * std::fabs(pc.node()->lossyScale().x);
}

float GesturePlanner::BoardCellSize() {
  return PieceShapeGenerator::kCellSize * GameConfig::NEW_PUZZLE_DEFAULT_SCALE_IN_WORLD * Ratio() *
         board_geometry::kBoardScale;
}

Vector3 GesturePlanner::UprightBoardCellOffset() {
  // The piece is shown turned 180 degrees about y, so mesh x runs along world -x.
  const float scale = BoardCellSize() / PieceShapeGenerator::kCellSize;
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  return Vector3(-c.x * scale, c.y * scale, 0);
}

Vector3 GesturePlanner::BoardCellOffset(const PuzzleController& pc) {
  // Leaving the tray rescales the piece about its pivot and keeps its turn.
  Vector3 now = CellCentre(pc) - pc.node()->position();
  now.z = 0;
  return now * (BoardCellSize() / CellWorldSize(pc));
}

Vector3 GesturePlanner::HomeCellCentre(const PuzzleController& pc) {
  return HomePivot(pc) + UprightBoardCellOffset();
}

bool GesturePlanner::PlanMoveCell(PuzzleController& pc, Vector3 targetCell,
                                  std::deque<Step>& steps) {
  Vector3 target = targetCell - BoardCellOffset(pc);
  target.z = 0;
  return PlanMove(pc, target, steps);
}

bool GesturePlanner::PlanMove(PuzzleController& pc, Vector3 target, std::deque<Step>& steps) {
  engine::Camera* cam = engine::Camera::main();
  const bool group = pc.isMerged && !pc.isInScroll;
  // The piece rides 0.8 r above the finger, offset by where it was pressed; the whole group
  // moves with it, so any member can take the press.
  const Vector3 move = target - pc.node()->position();
  const Vector3 lift(0, 0.8f * Ratio(), 0);
  const Vector3 fingerLo = cam->ViewportToWorldPoint(
      Vector3(kMinVx, (group ? kMinVyGroup : kMinVyPiece) + GameScene::BottomInset(), 0));
  const Vector3 fingerHi = cam->ViewportToWorldPoint(Vector3(kMaxVx, kMaxVy, 0));
  // A piece in the tray, or a loose one left lying over the dock, is pressed where it lies and
  // pulled up out of the dock, which hands it from the tray's gesture to the drag.
  const bool viaDock =
      pc.isInScroll || (!group && cam->WorldToViewportPoint(CellCentre(pc)).y < MinBoardPressVy());
  const Vector3 pressLo =
      pc.isInScroll
          ? cam->ViewportToWorldPoint(Vector3(kTrayPressMinVx, GameScene::BottomInset() + 0.01f, 0))
          : cam->ViewportToWorldPoint(
                Vector3(0.01f, viaDock ? GameScene::BottomInset() + 0.01f : MinBoardPressVy(), 0));
  const Vector3 pressHi =
      cam->ViewportToWorldPoint(Vector3(pc.isInScroll ? kTrayPressMaxVx : 0.99f, 0.99f, 0));

  std::vector<PuzzleController*> members{&pc};
  if (group) {
    engine::Transform* node = pc.node()->parent();
    for (int i = 0; node && i < node->childCount(); ++i) {
      auto m = node->GetChild(i)->owner()->GetComponent<PuzzleController>();
      if (m && m.get() != &pc) members.push_back(m.get());
    }
  }
  for (PuzzleController* m : members) {
    const Vector3 centre = CellCentre(*m);
    const float half = CellWorldSize(*m) * kPressInCell;
    const float xLo = std::max({centre.x - half, pressLo.x, fingerLo.x - move.x + lift.x});
    const float xHi = std::min({centre.x + half, pressHi.x, fingerHi.x - move.x + lift.x});
    const float yLo = std::max({centre.y - half, pressLo.y, fingerLo.y - move.y + lift.y});
    const float yHi = std::min({centre.y + half, pressHi.y, fingerHi.y - move.y + lift.y});
    Vector3 press(0);
    if (!Pick(centre.x, xLo, xHi, press.x) || !Pick(centre.y, yLo, yHi, press.y)) continue;
    // Where another piece lies over this one, look for a spot of it still uncovered.
    for (int k = 0; k < 25 && !PressTakes(*m, press); ++k)
      press = Vector3(xLo + (xHi - xLo) * (k % 5) / 4.0f, yLo + (yHi - yLo) * (k / 5) / 4.0f, 0);
    if (!PressTakes(*m, press)) continue;
    const Vector2 at = ToScreen(press);
    const Vector2 finger = ToScreen(press + move - lift);
    const Vector2 out(
        at.x, cam->ViewportToScreenPoint(Vector3(0, kTrayExitVy + GameScene::BottomInset(), 0)).y);
    if (!OnScreen(at) || !OnScreen(finger) || !OnScreen(out)) continue;

    const engine::Ref<engine::GameObject> pressed = m->gameObject();
    steps.push_back({Step::Down, at, {}});
    int held = 0;
    Vector2 from = at;
    if (viaDock) {
      // Straight up, past the dock's top edge.
      for (int i = 1; i <= 4; ++i)
        steps.push_back({Step::Move, at + (out - at) * (i / 4.0f), i == 1 ? pressed : nullptr});
      held = 4;
      from = out;
    } else {
      steps.push_back({Step::Wait, {}, pressed});
      held = 1;
    }
    for (; held < kHoldFrames; ++held) steps.push_back({Step::Wait, {}, {}});
    for (int i = 1; i <= kMoveFrames; ++i)
      steps.push_back({Step::Move, from + (finger - from) * (float(i) / kMoveFrames), {}});
    steps.push_back({Step::Wait, {}, {}});
    steps.push_back({Step::Wait, {}, {}});
    steps.push_back({Step::Up, {}, {}});
    for (int i = 0; i < 3; ++i) steps.push_back({Step::Wait, {}, {}});
    return true;
  }
  return false;
}

bool GesturePlanner::PlanTap(PuzzleController& pc, std::deque<Step>& steps) {
  const Vector2 at = ToScreen(CellCentre(pc));
  const float vy = engine::Camera::main()->ScreenToViewportPoint(Vector3(at, 0)).y;
  if (!OnScreen(at) || vy < MinBoardPressVy() || !PressTakes(pc, CellCentre(pc))) return false;
  steps.push_back({Step::Down, at, {}});
  steps.push_back({Step::Wait, {}, pc.gameObject()});
  steps.push_back({Step::Up, {}, {}});
  for (int i = 0; i < 3; ++i) steps.push_back({Step::Wait, {}, {}});
  return true;
}

void GesturePlanner::Apply(engine::Engine& engine, const Step& s) {
  switch (s.kind) {
    case Step::Down:
      engine.input().PointerDown(0, s.screen);
      break;
    case Step::Move:
      engine.input().PointerMove(0, s.screen);
      break;
    case Step::Up:
      engine.input().PointerUp(0);
      break;
    case Step::Wait:
      break;
  }
}
