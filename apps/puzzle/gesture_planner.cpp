#include "puzzle/gesture_planner.h"

#include <algorithm>
#include <cmath>

#include "board/common_ultilities.h"
#include "board/piece_shape_generator.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "pieces/puzzle_controller.h"
#include "platform/render/camera.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Where the finger may go so that a held piece follows it (the drag rules leave 5 % margins at
// the sides, the top 10 %, and for groups the bottom 35 %).
constexpr float kMinVx = 0.052f, kMaxVx = 0.948f, kMinVy = 0.37f, kMaxVy = 0.88f;
constexpr int kHoldFrames = 12;  // past the 0.15 s that turns a press into a drag
constexpr int kMoveFrames = 8;

}  // namespace

Vector2 GesturePlanner::ToScreen(Vector3 w) {
  Vector3 s = engine::Camera::main()->WorldToScreenPoint(w);
  return Vector2(s.x, s.y);
}

Vector3 GesturePlanner::HomePivot(const PuzzleController& pc) {
  auto gm = GameManager::Instance();
  engine::Transform* boardNode = gm->playerController->boardPuzzle.get();
  return boardNode->TransformPoint(Vector3(pc.rightPos.x, pc.rightPos.y, 0));
}

Vector3 GesturePlanner::CellCentre(const PuzzleController& pc) {
  return pc.node()->TransformPoint(Vector3(PieceShapeGenerator::CellCentre(), 0));
}

float GesturePlanner::CellWorldSize(const PuzzleController& pc) {
  return PieceShapeGenerator::kCellSize * std::fabs(pc.node()->lossyScale().x);
}

bool GesturePlanner::PlanMove(PuzzleController& pc, Vector3 target, std::deque<Step>& steps_) {
  engine::Camera* cam = engine::Camera::main();
  const float r = CommonUltilities::GetPuzzleRatio(
      static_cast<int>(GameManager::Instance()->puzzleManager->size.x));
  const Vector3 pivot = pc.node()->position();
  const Vector3 centre = CellCentre(pc);
  const float half = CellWorldSize(pc) * 0.4f;
  // The piece rides 0.8 r above the finger, offset by where it was pressed.
  const Vector3 lo = cam->ViewportToWorldPoint(Vector3(kMinVx, pc.isMerged ? kMinVy : 0.42f, 0));
  const Vector3 hi = cam->ViewportToWorldPoint(Vector3(kMaxVx, kMaxVy, 0));
  auto solve = [&](float target, float pivot, float centre, float lift, float lo, float hi,
                   float& press, float& finger) {
    float ideal = std::clamp(target + (centre - pivot) - lift, lo, hi);
    press = std::clamp(ideal - target + pivot + lift, centre - half, centre + half);
    finger = target + press - pivot - lift;
    return finger >= lo - 1e-4f && finger <= hi + 1e-4f;
  };
  float pressX, pressY, fingerX, fingerY;
  if (!solve(target.x, pivot.x, centre.x, 0, lo.x, hi.x, pressX, fingerX)) return false;
  if (!solve(target.y, pivot.y, centre.y, 0.8f * r, lo.y, hi.y, pressY, fingerY)) return false;
  const Vector2 press = ToScreen(Vector3(pressX, pressY, 0));
  const Vector2 finger = ToScreen(Vector3(fingerX, fingerY, 0));
  steps_.push_back({Step::Down, press});
  int held = 0;
  if (pc.isInScroll) {
    // Straight up and out of the tray, past 30 % of the screen: that pulls the piece out.
    const Vector2 out(press.x, cam->ViewportToScreenPoint(Vector3(0, 0.36f, 0)).y);
    for (int i = 1; i <= 4; ++i) steps_.push_back({Step::Move, press + (out - press) * (i / 4.0f)});
    held = 4;
  }
  for (; held < kHoldFrames; ++held) steps_.push_back({Step::Wait, {}});
  const Vector2 from =
      pc.isInScroll ? Vector2(press.x, cam->ViewportToScreenPoint(Vector3(0, 0.36f, 0)).y) : press;
  for (int i = 1; i <= kMoveFrames; ++i)
    steps_.push_back({Step::Move, from + (finger - from) * (float(i) / kMoveFrames)});
  steps_.push_back({Step::Wait, {}});
  steps_.push_back({Step::Wait, {}});
  steps_.push_back({Step::Up, {}});
  for (int i = 0; i < 3; ++i) steps_.push_back({Step::Wait, {}});
  return true;
}

void GesturePlanner::PlanTap(PuzzleController& pc, std::deque<Step>& steps_) {
  steps_.push_back({Step::Down, ToScreen(CellCentre(pc))});
  steps_.push_back({Step::Wait, {}});
  steps_.push_back({Step::Up, {}});
  for (int i = 0; i < 3; ++i) steps_.push_back({Step::Wait, {}});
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
