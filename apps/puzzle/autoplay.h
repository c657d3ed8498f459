#pragma once

#include <deque>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "puzzle/gesture_planner.h"

class PuzzleController;
class PuzzleGenerator;

// A bot that plays the puzzle to the end through the touches a player makes: it reads the scene
// to decide where to put its finger, and never calls the game's methods.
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
  // Plans a drag of `piece` so that its pivot ends at `targetPivot` (world); false when no
  // finger path keeps inside the screen margins.
  bool PlanMove(PuzzleController& piece, engine::Vector3 targetPivot);
  void PlanTap(PuzzleController& piece);
  engine::Vector3 FreeSpot(const PuzzleController& moving) const;
  engine::Vector3 HomePivot(const PuzzleController& piece) const;
  engine::Vector3 CellCentre(const PuzzleController& piece) const;
  float CellWorldSize(const PuzzleController& piece) const;
  void Fail(const std::string& why);

  Mode mode_;
  std::deque<Step> steps_;
  PuzzleGenerator* board_ = nullptr;
  long idleFrames_ = 0;
  long plans_ = 0;
  bool finished_ = false;
  bool succeeded_ = false;
  std::string failure_;
};
