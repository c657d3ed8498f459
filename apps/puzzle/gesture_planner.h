#pragma once

#include <deque>

#include "platform/core/engine.h"
#include "platform/core/math.h"

class PuzzleController;

// Plans the touches that drag a piece (from the tray or the board) so that its pivot ends at a
// chosen world point, keeping the finger inside the screen margins where a held piece follows
// it. Used by the autoplay bot and by scene tests.
class GesturePlanner {
 public:
  struct Step {
    enum Kind { Down, Move, Up, Wait } kind = Wait;
    engine::Vector2 screen{0, 0};
  };

  // False when no press point on the piece keeps the finger inside the margins.
  static bool PlanMove(PuzzleController& piece, engine::Vector3 targetPivot, std::deque<Step>& out);
  // A press and release shorter than the hold time, at the piece's cell centre.
  static void PlanTap(PuzzleController& piece, std::deque<Step>& out);
  // Feeds one step into the engine's input (touch 0).
  static void Apply(engine::Engine& engine, const Step& step);

  static engine::Vector3 CellCentre(const PuzzleController& piece);
  static float CellWorldSize(const PuzzleController& piece);
  static engine::Vector3 HomePivot(const PuzzleController& piece);
  static engine::Vector2 ToScreen(engine::Vector3 world);
};
