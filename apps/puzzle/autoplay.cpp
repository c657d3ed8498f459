#include "puzzle/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "pieces/puzzle_controller.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/camera.h"
#include "puzzle/gesture_planner.h"

using engine::Vector2;
using engine::Vector3;
using GP = GesturePlanner;

namespace {

constexpr int kStillFrames = 3;      // nothing moved for this long: the board has settled
constexpr int kMaxWaitFrames = 240;  // act anyway when something keeps moving
constexpr int kMaxAttemptsPerPiece = 30;
constexpr int kMaxLetGo = 60;
constexpr int kMaxTrayScrolls = 200;

float Distance2D(Vector3 a, Vector3 b) { return glm::length(Vector2(a - b)); }

bool Upright(const PuzzleController& pc) {
  Vector3 e = pc.node()->eulerAngles();
  return e.x == 0 && e.z == 0;
}

std::string SceneName(const engine::Engine& engine) {
  return engine.activeScene() ? engine.activeScene()->name() : std::string();
}

// A piece on the board next to this one in the picture (loose or in a group, not home).
bool HasNeighbourOnBoard(const PuzzleGenerator& board, const PuzzleController& pc) {
  const int n = static_cast<int>(board.boardMatrix.size());
  const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : around) {
    const int x = pc.idPositionX + d[0], y = pc.idPositionY + d[1];
    if (x < 0 || y < 0 || x >= n || y >= static_cast<int>(board.boardMatrix[x].size())) continue;
    const auto& other = board.boardMatrix[x][y];
    if (other && !other->isInScroll && !other->isInRightPos) return true;
  }
  return false;
}

}  // namespace

void Autoplay::BeforeFrame(engine::Engine& engine) {
  if (finished_) return;
  if (boardSeen_ && !board_.alive()) {
    Fail("the board was closed before every piece was home (the scene is now \"" +
         SceneName(engine) + "\")");
    return;
  }
  if (!board_) {
    if (PuzzleGenerator* board = GameScene::Board()) board_ = engine::RefTo(board);
    boardSeen_ = board_.alive();
  }
  TrackMotion();
  if (steps_.empty()) Decide();
  if (finished_ || steps_.empty()) return;

  if (steps_.front().expect && !PressedExpected(steps_.front().expect)) {
    // The press took something else, or nothing: let go and look at the board again.
    steps_.clear();
    steps_.push_back({Step::Up, {}, {}});
    for (int i = 0; i < 3; ++i) steps_.push_back({Step::Wait, {}, {}});
    if (++letGo_ > kMaxLetGo) {
      Fail("presses kept missing the pieces they aimed at");
      return;
    }
  }
  const Step step = steps_.front();
  steps_.pop_front();
  if ((step.kind == Step::Down || step.kind == Step::Move) && !GP::OnScreen(step.screen)) {
    char where[96];
    std::snprintf(where, sizeof where, "refused to press off the screen at (%.0f, %.0f)",
                  step.screen.x, step.screen.y);
    Fail(where);
    return;
  }
  GP::Apply(engine, step);
}

void Autoplay::TrackMotion() {
  if (!board_) return;
  std::vector<Vector3> pose;
  pose.reserve(board_->defaultPieces.size());
  for (const auto& go : board_->defaultPieces) {
    if (!go) continue;
    const Vector3 p = go->transform()->position();
    pose.emplace_back(p.x, p.y, go->transform()->eulerAngles().z);
  }
  bool same = pose.size() == lastPose_.size();
  for (size_t i = 0; same && i < pose.size(); ++i)
    same = glm::length(pose[i] - lastPose_[i]) < 1e-5f;
  stillFrames_ = same ? stillFrames_ + 1 : 0;
  lastPose_ = std::move(pose);
}

bool Autoplay::Settled() { return stillFrames_ >= kStillFrames; }

bool Autoplay::PressedExpected(const engine::Ref<engine::GameObject>& expected) const {
  const PlayerController* tray = GameScene::Tray();
  if (!tray) return false;
  const auto& held = tray->currClickPuzzle;
  if (!held || !expected.alive()) return false;
  if (held == expected) return true;
  auto a = held->GetComponent<PuzzleController>();
  auto b = expected->GetComponent<PuzzleController>();
  return a && b && a->isMerged && b->isMerged &&
         held->transform()->parent() == expected->transform()->parent();
}

bool Autoplay::Counted(const PuzzleController& pc) {
  if (++attempts_[{pc.idPositionX, pc.idPositionY}] > kMaxAttemptsPerPiece) {
    Fail("piece (" + std::to_string(pc.idPositionX) + ", " + std::to_string(pc.idPositionY) +
         ") did not go where it was dragged");
  }
  return true;
}

Vector3 Autoplay::MergeShift() const {
  // Half a cell up: out of the snap distance of home, inside every neighbour's merge window,
  // and clear of the tray for the bottom row on the smallest boards.
  return Vector3(0, 0.5f * GP::BoardCellSize(), 0);
}

void Autoplay::Decide() {
  auto gm = GameManager::Instance();
  const PlayerController* player = GameScene::Tray();
  if (!board_ || !gm || !player || board_->defaultPieces.empty()) {
    if (++idleFrames_ > 120) Fail("no board to play");
    return;
  }
  if (player->currClickPuzzle) {
    // Something is still held without a plan: let go first.
    steps_.push_back({Step::Up, {}, {}});
    for (int i = 0; i < 3; ++i) steps_.push_back({Step::Wait, {}, {}});
    if (++letGo_ > kMaxLetGo) Fail("a piece stayed held after the finger was lifted");
    return;
  }

  bool allHome = true, allSettled = true;
  std::vector<PuzzleController*> loose, grouped, tray;
  for (const auto& go : board_->defaultPieces) {
    auto pc = go ? go->GetComponent<PuzzleController>() : engine::Ref<PuzzleController>();
    if (!pc) continue;
    allHome &= pc->isInRightPos;
    allSettled &= !pc->enabled();
    if (pc->isInRightPos || !go->activeInHierarchy()) continue;
    (pc->isInScroll ? tray : pc->isMerged ? grouped : loose).push_back(pc.get());
  }
  if (allHome) {
    // Done once the pieces have landed and the victory has played out.
    if (allSettled && !gm->isVictoryRunning && ++idleFrames_ > 5) {
      finished_ = true;
      succeeded_ = true;
    }
    return;
  }
  if (!Settled() && waitedFrames_++ < kMaxWaitFrames) return;
  waitedFrames_ = 0;
  if (++actions_ > static_cast<long>(board_->defaultPieces.size()) * 12 + 100) {
    Fail("too many attempts");
    return;
  }

  // While pieces wait in the tray, the merge mode lays them beside their places to join up.
  const bool placing = mode_ == Mode::Merge && !tray.empty();
  // Upright pieces first: they go where they belong, which may clear the places of turned ones.
  std::stable_partition(loose.begin(), loose.end(),
                        [](const PuzzleController* pc) { return Upright(*pc); });
  for (PuzzleController* pc : loose)
    if (PlanLoose(*pc, placing) || finished_) return;
  if (!placing) {
    std::set<engine::Transform*> done;
    for (PuzzleController* pc : grouped) {
      if (!done.insert(pc->node()->parent()).second) continue;
      if (GP::PlanMove(*pc, GP::HomePivot(*pc), steps_)) {
        Counted(*pc);
        return;
      }
    }
  }
  if (!tray.empty()) {
    if (PlanFromTray(tray, placing) || finished_) return;
    if (PlanTrayScroll(tray) || finished_) return;
    Fail("no way to drag a piece out of the tray");
    return;
  }
  Fail("pieces left that the bot cannot reach");
}

bool Autoplay::PlanLoose(PuzzleController& pc, bool placing) {
  const float near = 0.05f * GP::BoardCellSize();
  bool planned = false;
  if (!Upright(pc)) {
    // Turns keep the cell in place: put the cell where it belongs, then tap it upright there. In
    // the merge mode that is beside its place, where it joins the group that the others made.
    const Vector3 cell =
        GP::HomeCellCentre(pc) + (mode_ == Mode::Merge ? MergeShift() : Vector3(0));
    // A tap there must not take another piece: clear the place first.
    if (PuzzleController* in = InTheWay(cell, pc)) return MoveAside(*in, placing);
    planned = Distance2D(GP::CellCentre(pc), cell) < near ? GP::PlanTap(pc, steps_)
                                                          : GP::PlanMoveCell(pc, cell, steps_);
  } else {
    const Vector3 target = GP::HomePivot(pc) + (placing ? MergeShift() : Vector3(0));
    if (placing && Distance2D(pc.node()->position(), target) < near) return false;  // waits
    planned = GP::PlanMove(pc, target, steps_);
  }
  if (planned) return Counted(pc);
  if (PlanPark(pc)) return true;
  // Nowhere to press it: another piece lies over it.
  auto over = engine::Physics2D::OverlapPoint(Vector2(GP::CellCentre(pc)));
  auto other =
      over ? over->gameObject()->GetComponent<PuzzleController>() : engine::Ref<PuzzleController>();
  return other && other.get() != &pc && !other->isInScroll && MoveAside(*other, placing);
}

bool Autoplay::MoveAside(PuzzleController& pc, bool placing) {
  if (pc.isMerged && placing) return false;  // its group goes home later
  if (pc.isMerged) return GP::PlanMove(pc, GP::HomePivot(pc), steps_) && Counted(pc);
  return PlanPark(pc);
}

PuzzleController* Autoplay::InTheWay(Vector3 point, const PuzzleController& self) const {
  const float reach = 0.55f * GP::BoardCellSize();
  for (const auto& go : board_->defaultPieces) {
    auto pc = go ? go->GetComponent<PuzzleController>() : engine::Ref<PuzzleController>();
    if (!pc || pc.get() == &self || pc->isInRightPos || pc->isInScroll || !go->activeInHierarchy())
      continue;
    const Vector3 c = GP::CellCentre(*pc);
    if (std::fabs(c.x - point.x) < reach && std::fabs(c.y - point.y) < reach) return pc.get();
  }
  return nullptr;
}

bool Autoplay::PlanFromTray(const std::vector<PuzzleController*>& tray, bool placing) {
  const float width = static_cast<float>(engine::Engine::Current().screenWidth());
  std::vector<std::pair<float, PuzzleController*>> visible;
  for (PuzzleController* pc : tray) {
    // In sight; the planner keeps the press itself inside the tray's strip.
    const Vector2 at = GP::ToScreen(GP::CellCentre(*pc));
    if (at.x >= 0 && at.x <= width) visible.emplace_back(at.x, pc);
  }
  std::sort(visible.begin(), visible.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (mode_ == Mode::Merge)
    std::stable_partition(visible.begin(), visible.end(), [this](const auto& v) {
      return HasNeighbourOnBoard(*board_, *v.second);
    });
  const Vector3 shift = placing ? MergeShift() : Vector3(0);
  for (const auto& [x, pc] : visible) {
    if (GP::PlanMoveCell(*pc, GP::HomeCellCentre(*pc) + shift, steps_)) return Counted(*pc);
    if (PlanPark(*pc)) return true;  // and come back to it from the board
  }
  return false;
}

bool Autoplay::PlanPark(PuzzleController& pc) {
  // Somewhere on the board away from the loose pieces and from the places still empty, where
  // the piece can be picked up again and is not lifted off the tray.
  engine::Camera* cam = engine::Camera::main();
  std::vector<Vector3> taken;
  for (const auto& go : board_->defaultPieces) {
    auto other = go ? go->GetComponent<PuzzleController>() : engine::Ref<PuzzleController>();
    if (!other || other.get() == &pc || other->isInRightPos) continue;
    taken.push_back(GP::HomeCellCentre(*other));
    if (mode_ == Mode::Merge) taken.push_back(GP::HomeCellCentre(*other) + MergeShift());
    if (!other->isInScroll) taken.push_back(GP::CellCentre(*other));
  }
  const Vector3 offset = GP::BoardCellOffset(pc);
  std::vector<std::pair<float, Vector3>> spots;
  const float lowest = 0.42f + GameScene::BottomInset();
  for (float vy = lowest; vy <= 0.93f; vy += 0.025f)
    for (float vx = 0.1f; vx <= 0.9f; vx += 0.05f) {
      Vector3 spot = cam->ViewportToWorldPoint(Vector3(vx, vy, 0));
      spot.z = 0;
      if (cam->WorldToViewportPoint(spot - offset).y < lowest) continue;
      float nearest = std::numeric_limits<float>::max();
      for (const Vector3& t : taken) nearest = std::min(nearest, Distance2D(t, spot));
      spots.emplace_back(nearest, spot);
    }
  std::sort(spots.begin(), spots.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < spots.size(); ++i)
    if (GP::PlanMoveCell(pc, spots[i].second, steps_)) return Counted(pc);
  return false;
}

bool Autoplay::PlanTrayScroll(const std::vector<PuzzleController*>& tray) {
  // Nothing in sight: slide the tray with a finger towards the nearest piece, then hold still
  // so that it does not fling on.
  if (++traysScrolled_ > kMaxTrayScrolls) {
    Fail("the tray's pieces stayed out of sight");
    return true;
  }
  const engine::Engine& e = engine::Engine::Current();
  const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
  Vector2 nearest(0);
  float best = std::numeric_limits<float>::max();
  for (PuzzleController* pc : tray) {
    const Vector2 at = GP::ToScreen(GP::CellCentre(*pc));
    if (std::fabs(at.x - w / 2) < best) {
      best = std::fabs(at.x - w / 2);
      nearest = at;
    }
  }
  const float step = std::clamp(w / 2 - nearest.x, -0.4f * w, 0.4f * w);
  if (std::fabs(step) < 1) return false;
  // Low in the tray, so that the press lands between the pieces' cells.
  const float y = std::max(nearest.y - 0.054f * h, (GameScene::BottomInset() + 0.025f) * h);
  const Vector2 from(w / 2 - step / 2, y);
  if (!GP::OnScreen(from) || !GP::OnScreen(from + Vector2(step, 0))) return false;
  steps_.push_back({Step::Down, from, {}});
  for (int i = 1; i <= 8; ++i) steps_.push_back({Step::Move, from + Vector2(step * i / 8, 0), {}});
  for (int i = 0; i < 10; ++i) steps_.push_back({Step::Wait, {}, {}});
  steps_.push_back({Step::Up, {}, {}});
  for (int i = 0; i < 10; ++i) steps_.push_back({Step::Wait, {}, {}});
  return true;
}

void Autoplay::Fail(const std::string& why) {
  finished_ = true;
  succeeded_ = false;
  failure_ = why;
  steps_.clear();
}
