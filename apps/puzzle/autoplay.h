#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "puzzle/gesture_planner.h"

class PuzzleController;
class PuzzleGenerator;

// A bot that plays the puzzle to the end through the touches a player makes: it reads the scene
// to decide where to put its finger, and never calls the game's methods. It holds the board by a
// handle and stops, without touching anything, once the board is gone (a scene change).
class Autoplay {
 public:
  enum class Mode {
    Home,   // each piece straight from the tray to its home
    Merge,  // pieces dropped beside their neighbours first, then the groups dragged home
  };

  explicit Autoplay(Mode mode) : mode_(mode) {}

  // Feeds this frame's touches into the engine's input; call before Engine::Frame.
  void BeforeFrame(engine::Engine& engine);
  bool finished() const { return finished_; }
  bool succeeded() const { return succeeded_; }
  const std::string& failure() const { return failure_; }

 private:
  using Step = GesturePlanner::Step;

  void Decide();
  // True once no piece has moved or turned for a few frames (flights, glides and the tray's
  // scrolling are over).
  bool Settled();
  void TrackMotion();
  bool PlanLoose(PuzzleController& pc, bool placing);
  bool PlanFromTray(const std::vector<PuzzleController*>& tray, bool placing);
  bool PlanPark(PuzzleController& pc);
  // Clears a piece (or its group) out of another's way.
  bool MoveAside(PuzzleController& pc, bool placing);
  bool PlanTrayScroll(const std::vector<PuzzleController*>& tray);
  // Another piece on the board whose cell covers `point`.
  PuzzleController* InTheWay(engine::Vector3 point, const PuzzleController& self) const;
  bool PressedExpected(const engine::Ref<engine::GameObject>& expected) const;
  // Counts an action planned for a piece, and gives up when that piece has had too many; true.
  bool Counted(const PuzzleController& pc);
  engine::Vector3 MergeShift() const;
  void Fail(const std::string& why);

  Mode mode_;
  std::deque<Step> steps_;
  engine::Ref<PuzzleGenerator> board_;
  bool boardSeen_ = false;
  std::vector<engine::Vector3> lastPose_;
  int stillFrames_ = 0;
  int waitedFrames_ = 0;
  long idleFrames_ = 0;
  long actions_ = 0;
  int letGo_ = 0;
  int traysScrolled_ = 0;
  std::map<std::pair<int, int>, int> attempts_;
  bool finished_ = false;
  bool succeeded_ = false;
  std::string failure_;
};
