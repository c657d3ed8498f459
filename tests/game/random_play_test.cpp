// Random touches with several fingers on real boards: after every frame each piece is in exactly
// one place, the counters and the tray agree with the pieces, and nothing at home moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "board/board_geometry.h"
#include "board/piece_shape_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Where a piece can be seen at some allowed camera: the pan limits (x -12..-7, y -0.6..2)
// widened by the view at the widest zoom (size 5.5) of a 1080 x 2400 screen.
constexpr float kReachHalfWidth = 5.5f * 1080.0f / 2400.0f;
constexpr float kReachHalfHeight = 5.5f;
constexpr float kReachMinX = -12.0f - kReachHalfWidth, kReachMaxX = -7.0f + kReachHalfWidth;
constexpr float kReachMinY = -0.6f - kReachHalfHeight, kReachMaxY = 2.0f + kReachHalfHeight;

}  // namespace

class RandomPlayTest : public GameSceneTest {
 protected:
  struct Finger {
    bool down = false;
    Vector2 at{0, 0};
    std::vector<Vector2> goals;  // finger 0 walks these, then lifts
    int holdFrames = 0;          // frames left before it moves on (finger 0) or lifts (others)
  };

  PlayerController& tray() { return *GameScene::Tray(); }
  engine::Transform& content() { return *board().contentPuzzleScroll; }
  float W() { return static_cast<float>(engine_->screenWidth()); }
  float H() { return static_cast<float>(engine_->screenHeight()); }
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  bool Chance(float p) { return Uniform(0, 1) < p; }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // No press starts on the home button: leaving the board ends the run.
  Vector2 SafePoint(Vector2 p) {
    p = glm::clamp(p, Vector2(2, 2), Vector2(W() - 2, H() - 2));
    Vector2 home;
    auto go = engine::GameObject::Find("HomeButton");
    if (go.alive() && engine::UiScreenCenter(*go, home)) {
      const float half = 0.1f * W();
      if (std::abs(p.x - home.x) < half && std::abs(p.y - home.y) < half)
        p.x = home.x + (p.x < home.x ? -half : half);
    }
    return p;
  }
  // A finger's goal over the board: now and then past the screen's edges, as a mouse goes
  // (presses are kept inside by SafePoint).
  Vector2 RandomBoardPoint() {
    if (Chance(pastEdges_))
      return {Uniform(-0.3f * W(), 1.3f * W()), Uniform(0.3f * H(), 1.2f * H())};
    return {Uniform(0, W()), Uniform(0.3f * H(), H())};
  }
  Vector2 RandomTrayPoint() { return {Uniform(0, W()), Uniform(0.02f * H(), 0.3f * H())}; }

  // Finger 0 presses something a player would press and plans where it goes.
  void PressFingerZero(Finger& f) {
    f.goals.clear();
    const float roll = Uniform(0, 1);
    Vector2 press = RandomBoardPoint();
    bool grabbed = false, button = false;
    if (roll < 0.5f) {
      // A tray piece in sight, anywhere on its cell (and a little beyond it, on its tabs).
      std::vector<PuzzleController*> inSight;
      for (int i = 0; i < content().childCount(); ++i) {
        auto pc = content().GetChild(i)->owner()->GetComponent<PuzzleController>();
        if (!pc || !pc->gameObject()->activeInHierarchy()) continue;
        const Vector2 s = Screen(GesturePlanner::CellCentre(*pc));
        if (s.x > 40 && s.x < W() - 40) inSight.push_back(pc.get());
      }
      if (!inSight.empty()) {
        PuzzleController& pc = *inSight[Pick(static_cast<int>(inSight.size()))];
        const float cell =
            Screen(Vector3(GesturePlanner::CellWorldSize(pc), 0, 0)).x - Screen(Vector3(0, 0, 0)).x;
        press = Screen(GesturePlanner::CellCentre(pc)) +
                Vector2(Uniform(-0.6f, 0.6f), Uniform(-0.6f, 0.6f)) * std::fabs(cell);
        grabbed = true;
      }
    } else if (roll < 0.75f) {
      // A piece on the board, loose or in a group.
      std::vector<PuzzleController*> onBoard;
      for (const auto& go : board().pieces) {
        auto pc = go->GetComponent<PuzzleController>();
        if (pc->isInScroll || pc->isInRightPos || !go->activeInHierarchy()) continue;
        const Vector2 s = Screen(GesturePlanner::CellCentre(*pc));
        if (s.x > 0 && s.x < W() && s.y > 0.3f * H() && s.y < H()) onBoard.push_back(pc.get());
      }
      if (!onBoard.empty()) {
        PuzzleController& pc = *onBoard[Pick(static_cast<int>(onBoard.size()))];
        press = Screen(GesturePlanner::CellCentre(pc));
        // A turned piece is mostly tapped upright first.
        grabbed = pc.IsUpright() || Chance(0.3f);
      }
    } else if (roll < 0.85f) {
      // A toolbar button: the border filter or the move-in, mostly with no other finger down.
      if (engine::Input::touchCount() > 0 && Chance(0.8f)) return;
      auto go = engine::GameObject::Find(Chance(0.5f) ? "ShowCornerPuzzleButton" : "MoveInPuzzle");
      Vector2 at;
      button = go.alive() && engine::UiScreenCenter(*go, at);
      if (button) press = at;
    } else if (roll < 0.93f) {
      press = RandomTrayPoint();
    }
    f.down = true;
    f.at = SafePoint(press);
    Down(f.at);
    // A piece pressed in the tray is often held there a while (other fingers come and go),
    // then taken up out of the tray, then wherever the player takes it: often home.
    f.holdFrames = grabbed && Chance(0.5f) ? Pick(60) : 0;
    if (grabbed && f.at.y < 0.3f * H()) f.goals.push_back({f.at.x, Uniform(0.35f, 0.6f) * H()});
    const int legs = button ? 0 : Pick(3) + (grabbed ? 1 : 0);
    for (int i = 0; i < legs; ++i)
      f.goals.push_back(Chance(0.3f) ? RandomTrayPoint() : RandomBoardPoint());
    wantsHome_ = grabbed && Chance(0.5f);
    aimedHome_ = false;
  }

  // While finger 0 holds a loose piece, its last leg may become the piece's home.
  void AimHome(Finger& f) {
    if (!wantsHome_ || f.goals.size() != 1 || !tray().currClickPuzzle) return;
    auto pc = tray().currClickPuzzle->GetComponent<PuzzleController>();
    if (!pc || pc->isInScroll || pc->isMerged || !pc->IsUpright()) return;
    const Vector3 home = GesturePlanner::HomePivot(*pc);
    const Vector3 finger(home.x + pc->currentPositionX, home.y + pc->currentPositionY - 0.8f * R(),
                         0);
    f.goals[0] = Screen(finger);
    wantsHome_ = false;
    aimedHome_ = true;
  }

  // Now and then finger 0 takes a piece straight home the way the bot does, so that every run
  // places pieces whatever its luck.
  bool PlanHomeRun() {
    std::vector<PuzzleController*> upright;
    for (int i = 0; i < content().childCount(); ++i) {
      auto pc = content().GetChild(i)->owner()->GetComponent<PuzzleController>();
      if (!pc->gameObject()->activeInHierarchy() || !pc->IsUpright()) continue;
      const Vector2 s = Screen(GesturePlanner::CellCentre(*pc));
      if (s.x > 100 && s.x < W() - 100) upright.push_back(pc.get());
    }
    if (upright.empty()) return false;
    PuzzleController& pc = *upright[Pick(static_cast<int>(upright.size()))];
    return GesturePlanner::PlanMove(pc, GesturePlanner::HomePivot(pc), planned_);
  }

  void StepFingerZero(Finger& f) {
    if (!planned_.empty()) {
      const GesturePlanner::Step step = planned_.front();
      planned_.pop_front();
      GesturePlanner::Apply(*engine_, step);
      if (step.kind == GesturePlanner::Step::Down || step.kind == GesturePlanner::Step::Move)
        f.at = step.screen;
      if (step.kind == GesturePlanner::Step::Down) f.down = true;
      if (step.kind == GesturePlanner::Step::Up) f.down = false;
      return;
    }
    if (!f.down) {
      if (filterDue_ && engine::Input::touchCount() == 0) {
        // The filter switched now and then whatever the luck, with one finger as it needs.
        auto go = engine::GameObject::Find("ShowCornerPuzzleButton");
        Vector2 at;
        if (go.alive() && engine::UiScreenCenter(*go, at)) {
          planned_.push_back({GesturePlanner::Step::Down, at, {}});
          planned_.push_back({GesturePlanner::Step::Wait, {}, {}});
          planned_.push_back({GesturePlanner::Step::Up, {}, {}});
        }
        filterDue_ = false;
        return;
      }
      if (engine::Input::touchCount() == 0 && Chance(0.01f) && PlanHomeRun()) return;
      if (Chance(0.08f)) PressFingerZero(f);
      return;
    }
    AimHome(f);
    if (f.holdFrames > 0) {
      --f.holdFrames;
      return;
    }
    if (f.goals.empty()) {
      // A player taking a piece home waits for the other fingers to leave before letting go.
      const bool aimed = aimedHome_ && engine::Input::touchCount() > 1;
      if (!aimed && Chance(0.3f)) {
        Up();
        f.down = false;
      }
      return;
    }
    const Vector2 to = f.goals.front();
    const Vector2 d = to - f.at;
    const float speed = Uniform(10, 90);
    if (glm::length(d) <= speed) {
      f.at = to;
      f.goals.erase(f.goals.begin());
      if (Chance(0.3f)) f.holdFrames = Pick(40);  // a slide in the tray waits here too
    } else {
      f.at += d / glm::length(d) * speed;
    }
    MoveTo(f.at);
  }

  void StepOtherFinger(int id, Finger& f) {
    if (!f.down) {
      if (!Chance(0.015f)) return;
      f.down = true;
      f.at = SafePoint(Chance(0.6f) ? RandomTrayPoint() : RandomBoardPoint());
      f.holdFrames = 1 + Pick(40);
      engine_->input().PointerDown(id, f.at);
      return;
    }
    if (--f.holdFrames <= 0) {
      engine_->input().PointerUp(id);
      f.down = false;
      return;
    }
    if (Chance(0.5f)) {
      f.at = glm::clamp(f.at + Vector2(Uniform(-40, 40), Uniform(-40, 40)), Vector2(1, 1),
                        Vector2(W() - 1, H() - 1));
      engine_->input().PointerMove(id, f.at);
    }
  }

  // Everything the pieces, the counters and the tray must agree on; empty when they do.
  std::string Check() {
    std::ostringstream out;
    PuzzleGenerator& b = board();
    engine::Transform* boardNode = GameScene::BoardNode();
    engine::Transform* c = &content();
    auto name = [](const PuzzleController& pc) {
      return "(" + std::to_string(pc.idPositionX) + ", " + std::to_string(pc.idPositionY) + ")";
    };

    // Each piece in exactly one place, its flags agreeing with its parent.
    std::map<const PuzzleController*, int> seen;
    for (int i = 0; i < c->childCount(); ++i)
      if (auto pc = c->GetChild(i)->owner()->GetComponent<PuzzleController>()) {
        ++seen[pc.get()];
        if (!pc->isInScroll || pc->isMerged || pc->isInRightPos)
          out << "tray child " << name(*pc) << " has the flags of another place; ";
      }
    for (int i = 0; i < boardNode->childCount(); ++i) {
      engine::Transform* t = boardNode->GetChild(i);
      if (auto pc = t->owner()->GetComponent<PuzzleController>()) {
        ++seen[pc.get()];
        if (pc->isInScroll || pc->isMerged)
          out << "board child " << name(*pc) << " has the flags of another place; ";
        continue;
      }
      for (int j = 0; j < t->childCount(); ++j)
        if (auto pc = t->GetChild(j)->owner()->GetComponent<PuzzleController>()) {
          ++seen[pc.get()];
          if (pc->isInScroll || pc->isInRightPos)
            out << "group member " << name(*pc) << " has the flags of another place; ";
        }
    }
    int loose = 0, inTray = 0, borderInTray = 0, borderNotHome = 0, home = 0;
    for (const auto& go : b.pieces) {
      auto pc = go->GetComponent<PuzzleController>();
      const int n = seen.count(pc.get()) ? seen[pc.get()] : 0;
      if (n != 1) out << "piece " << name(*pc) << " is in " << n << " places; ";
      engine::Transform* parent = pc->transform()->parent();
      if (parent == boardNode && !pc->isInRightPos && go->activeSelf()) ++loose;
      if (pc->isInScroll) {
        ++inTray;
        if (pc->isCorner) ++borderInTray;
      }
      if (pc->isInRightPos) ++home;
      const bool landed = pc->isInRightPos && !pc->enabled();
      if (pc->isCorner && !landed) ++borderNotHome;
      // Home pieces never move again.
      if (landed) {
        const Vector3 lp = pc->transform()->localPosition();
        if (parent != boardNode || std::fabs(lp.x - pc->rightPos.x) > 1e-4f ||
            std::fabs(lp.y - pc->rightPos.y) > 1e-4f || !pc->IsUpright())
          out << "home piece " << name(*pc) << " moved; ";
      }
    }

    // The counters.
    if (b.outScrollPuzzle != loose)
      out << "outScrollPuzzle " << b.outScrollPuzzle << " with " << loose << " loose pieces; ";
    if (b.isShowingCorner && b.totalCorner != borderInTray)
      out << "totalCorner " << b.totalCorner << " with " << borderInTray
          << " border pieces in the tray; ";
    if (b.totalCornerNotInPos != borderNotHome)
      out << "totalCornerNotInPos " << b.totalCornerNotInPos << " with " << borderNotHome
          << " border pieces not home; ";
    if (GameManager::Instance()->currentScore != home)
      out << "score " << GameManager::Instance()->currentScore << " with " << home
          << " pieces home; ";
    if (b.moveInButtonImage->sprite !=
        (b.outScrollPuzzle > 0 ? b.moveInPuzzleOn : b.moveInPuzzleOff))
      out << "the move-in button's look does not follow outScrollPuzzle " << b.outScrollPuzzle
          << "; ";

    // The tray: the shown pieces first, each centred in the slot of its sibling index; the
    // hidden ones after them; the content as long as the shown pieces.
    const int shown = b.isShowingCorner ? borderInTray : inTray;
    for (int i = 0; i < c->childCount(); ++i) {
      auto pc = c->GetChild(i)->owner()->GetComponent<PuzzleController>();
      const bool active = pc->gameObject()->activeSelf();
      if (active != (i < shown)) {
        out << "tray child " << i << " " << name(*pc) << (active ? " shown" : " hidden") << " with "
            << shown << " shown; ";
        continue;
      }
      if (!active) continue;
      if (pc->currentIndex != i)
        out << "tray child " << i << " " << name(*pc) << " has slot " << pc->currentIndex << "; ";
      const Vector3 centre = c->InverseTransformPoint(GesturePlanner::CellCentre(*pc));
      const Vector3 slot = b.puzzlePosition[i] + kSlotCellOffset;
      if (std::fabs(centre.x - slot.x) > 1.0f || std::fabs(centre.y - slot.y) > 1.0f)
        out << "tray child " << i << " " << name(*pc) << " sits " << centre.x - slot.x << ", "
            << centre.y - slot.y << " off its slot; ";
    }
    auto* rect = dynamic_cast<engine::RectTransform*>(c);
    if (std::fabs(rect->sizeDelta().x - board_geometry::kTraySlot * shown) > 0.01f)
      out << "tray content " << rect->sizeDelta().x << " wide for " << shown << " pieces; ";
    // A tray that cannot scroll (a piece is out) rests within its bounds: no empty slot shows.
    if (!tray().puzzleScroll->enabled()) {
      auto* view = dynamic_cast<engine::RectTransform*>(c->parent());
      const float x = rect->anchoredPosition().x;
      const float lo = std::min(0.0f, view->rect().width - rect->sizeDelta().x);
      if (x > 0.5f || x < lo - 0.5f)
        out << "the still tray content lies at " << x << ", outside " << lo << "..0; ";
    }

    {
      // A loose piece at rest lies where some allowed camera shows it.
      auto held = tray().currClickPuzzle;
      engine::Transform* heldGroup = nullptr;
      if (held) {
        auto hp = held->GetComponent<PuzzleController>();
        if (hp && hp->isMerged) heldGroup = hp->transform()->parent();
      }
      for (const auto& go : b.pieces) {
        auto pc = go->GetComponent<PuzzleController>();
        if (pc->isInScroll || pc->isInRightPos || !go->activeSelf()) continue;
        if (held &&
            (go.get() == held.get() || (heldGroup && pc->transform()->parent() == heldGroup)))
          continue;
        const Vector3 p = GesturePlanner::CellCentre(*pc);
        if (p.x < kReachMinX || p.x > kReachMaxX || p.y < kReachMinY || p.y > kReachMaxY)
          out << "loose piece " << name(*pc) << " at " << p.x << ", " << p.y
              << " is out of reach; ";
      }
    }
    return out.str();
  }

  // What the tray controller and the fingers were doing, for a failure's message.
  std::string Situation() {
    std::ostringstream out;
    PlayerController& t = tray();
    out << engine::Input::touchCount() << " touches; held ";
    if (auto pc = t.currClickPuzzle ? t.currClickPuzzle->GetComponent<PuzzleController>() : nullptr)
      out << "(" << pc->idPositionX << ", " << pc->idPositionY << ")"
          << (pc->isInScroll ? " in the tray" : "") << (pc->isMerged ? " in a group" : "");
    else
      out << "nothing";
    out << (t.isDraggingScroll ? ", tray gesture" : "") << (t.isSwappingPuzzle ? ", sliding" : "")
        << (t.isMouseOnScroll ? ", pointer on the tray" : "")
        << (board().isShowingCorner ? ", border filter on" : "");
    return out.str();
  }

  // Plays `frames` frames of random touches, checking after each; stops at the first fault.
  void RunRandom(int rows, bool rotate, unsigned seed, int frames) {
    StartGame(rows, rotate);
    rng_.seed(seed);
    // The cell centre of an upright piece lies this far from its pivot in the tray content.
    kSlotCellOffset = content().InverseTransformPoint(GesturePlanner::CellCentre(TrayPiece(0))) -
                      TrayPiece(0).transform()->localPosition();
    if (rotate) {
      // The board builder turned some tray pieces: measure an upright one.
      for (int i = 0; i < content().childCount(); ++i)
        if (TrayPiece(i).IsUpright()) {
          PuzzleController& pc = TrayPiece(i);
          kSlotCellOffset = content().InverseTransformPoint(GesturePlanner::CellCentre(pc)) -
                            pc.transform()->localPosition();
          break;
        }
    }
    std::string start = Check();
    ASSERT_EQ(start, "") << "before any touch";
    Finger fingers[3];
    int homeSeen = 0, outSeen = 0, filterSeen = 0;
    for (int frame = 0; frame < frames; ++frame) {
      if (frame % 700 == 350) filterDue_ = true;
      StepFingerZero(fingers[0]);
      StepOtherFinger(1, fingers[1]);
      StepOtherFinger(2, fingers[2]);
      RunFrames(1);
      ASSERT_EQ(engine_->activeScene()->name(), "Gameplay") << "frame " << frame;
      const std::string fault = Check();
      ASSERT_EQ(fault, "") << "seed " << seed << ", frame " << frame << ": " << Situation();
      homeSeen = std::max(homeSeen, GameManager::Instance()->currentScore);
      outSeen = std::max(outSeen, board().outScrollPuzzle);
      filterSeen += board().isShowingCorner ? 1 : 0;
    }
    // The run did what a player does: pieces went out, some home, the filter was used.
    EXPECT_GT(homeSeen, 0);
    EXPECT_GT(outSeen, 1);
    EXPECT_GT(filterSeen, 0);
  }

  std::mt19937 rng_;
  std::deque<GesturePlanner::Step> planned_;
  bool wantsHome_ = false, aimedHome_ = false, filterDue_ = false;
  float pastEdges_ = 0.15f;  // share of finger 0's goals past the screen's edges
  Vector3 kSlotCellOffset{0, 0, 0};
};

TEST_F(RandomPlayTest, TenByTenTurnedWithSeveralFingers) { RunRandom(10, true, 1, 3000); }

TEST_F(RandomPlayTest, TwentyByTwentyWithSeveralFingers) { RunRandom(20, false, 1, 3000); }

// With the pointer often past the screen's edges a piece must still come to rest where some camera
// position shows it.
TEST_F(RandomPlayTest, MousePastTheEdgesLeavesPiecesWithinReach) {
  pastEdges_ = 1.0f;
  RunRandom(10, true, 12, 3000);
}
