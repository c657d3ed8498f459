#include "puzzle/autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "board/piece_shape_generator.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "pieces/puzzle_controller.h"
#include "platform/render/camera.h"
#include "puzzle/gesture_planner.h"

using engine::Vector2;
using engine::Vector3;

namespace {

PuzzleGenerator* FindBoard() {
  auto gm = GameManager::Instance();
  return gm && gm->puzzleManager ? gm->puzzleManager.get() : nullptr;
}

bool Upright(const PuzzleController& pc) {
  Vector3 e = pc.node()->eulerAngles();
  return e.x == 0 && e.z == 0;
}

}  // namespace

Vector3 Autoplay::FreeSpot(const PuzzleController& moving) const {
  // The board point farthest from every piece that can still be pressed.
  engine::Camera* cam = engine::Camera::main();
  Vector3 best(0);
  float bestDistance = -1;
  for (float vy = 0.5f; vy <= 0.82f; vy += 0.04f)
    for (float vx = 0.2f; vx <= 0.8f; vx += 0.05f) {
      Vector3 p = cam->ViewportToWorldPoint(Vector3(vx, vy, 0));
      float nearest = std::numeric_limits<float>::max();
      for (const auto& go : board_->defaultPieces) {
        auto pc = go->GetComponent<PuzzleController>();
        if (!pc || pc.get() == &moving || pc->isInScroll || !pc->enabled() ||
            !go->activeInHierarchy())
          continue;
        Vector3 c = CellCentre(*pc);
        nearest = std::min(nearest, glm::length(Vector2(c - p)));
      }
      if (nearest > bestDistance) {
        bestDistance = nearest;
        best = p;
      }
    }
  // The spot is for the cell centre; on the board the pivot lies off it by the board-scale
  // offset (the piece is shown turned 180 degrees about y, so mesh x runs along world -x).
  const float scale = GameConfig::NEW_PUZZLE_DEFAULT_SCALE_IN_WORLD *
                      CommonUltilities::GetPuzzleRatio(static_cast<int>(board_->size.x)) *
                      PieceShapeGenerator::kBoardScale;
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  return best - Vector3(-c.x * scale, c.y * scale, 0);
}

void Autoplay::Decide() {
  if (!board_ || board_->defaultPieces.empty()) {
    if (++idleFrames_ > 120) Fail("no board to play");
    return;
  }
  auto gm = GameManager::Instance();
  bool allHome = true, allSettled = true;
  for (const auto& go : board_->defaultPieces) {
    auto pc = go->GetComponent<PuzzleController>();
    allHome &= pc->isInRightPos;
    allSettled &= !pc->enabled();
  }
  if (allHome) {
    // Done once the pieces have landed and the victory has played out.
    const bool celebrating = gm && gm->isVictoryRunning;
    if (allSettled && !celebrating && ++idleFrames_ > 5) {
      finished_ = true;
      succeeded_ = true;
    }
    return;
  }
  if (++plans_ > static_cast<long>(board_->defaultPieces.size()) * 8 + 50) {
    Fail("too many attempts");
    return;
  }
  const float r = CommonUltilities::GetPuzzleRatio(static_cast<int>(board_->size.x));
  const float cell = 4.454149f * PieceShapeGenerator::kBoardScale / board_->size.x;
  const Vector3 mergeShift(0, -0.5f * cell, 0);

  // Pieces on the board first: turned ones are tapped upright, loose ones and groups go on.
  for (const auto& go : board_->defaultPieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc->isInScroll || pc->isInRightPos || !go->activeInHierarchy()) continue;
    if (!pc->isMerged && !Upright(*pc)) {
      PlanTap(*pc);
      return;
    }
    const bool trayEmpty = board_->contentPuzzleScroll->childCount() == 0;
    Vector3 home = HomePivot(*pc);
    if (mode_ == Mode::Merge && !trayEmpty) {
      // Not beside its neighbours yet (a parked piece): put it there.
      if (!pc->isMerged &&
          glm::length(Vector2(pc->node()->position() - (home + mergeShift))) > 0.05f * r) {
        if (PlanMove(*pc, home + mergeShift)) return;
      }
      continue;
    }
    if (PlanMove(*pc, home)) return;
  }
  // Then the next piece from the tray.
  engine::Transform* content = board_->contentPuzzleScroll.get();
  for (int i = 0; i < content->childCount(); ++i) {
    auto pc = content->GetChild(i)->owner()->GetComponent<PuzzleController>();
    if (!pc || !pc->gameObject()->activeInHierarchy()) continue;
    Vector3 target = HomePivot(*pc) + (mode_ == Mode::Merge ? mergeShift : Vector3(0));
    if (PlanMove(*pc, target)) return;
    if (PlanMove(*pc, FreeSpot(*pc))) return;  // park it, and come back to it from the board
    Fail("no way to drag a piece out of the tray");
    return;
  }
  if (gm && gm->playerController && gm->playerController->currClickPuzzle) return;
  Fail("pieces left that the bot cannot reach");
}

void Autoplay::BeforeFrame(engine::Engine& engine) {
  if (finished_) return;
  if (!board_) board_ = FindBoard();
  if (steps_.empty()) Decide();
  if (steps_.empty() || finished_) return;
  GesturePlanner::Apply(engine, steps_.front());
  steps_.pop_front();
}

bool Autoplay::PlanMove(PuzzleController& pc, Vector3 target) {
  return GesturePlanner::PlanMove(pc, target, steps_);
}
void Autoplay::PlanTap(PuzzleController& pc) { GesturePlanner::PlanTap(pc, steps_); }
Vector3 Autoplay::HomePivot(const PuzzleController& pc) const {
  return GesturePlanner::HomePivot(pc);
}
Vector3 Autoplay::CellCentre(const PuzzleController& pc) const {
  return GesturePlanner::CellCentre(pc);
}
float Autoplay::CellWorldSize(const PuzzleController& pc) const {
  return GesturePlanner::CellWorldSize(pc);
}

void Autoplay::Fail(const std::string& why) {
  finished_ = true;
  succeeded_ = false;
  failure_ = why;
}
