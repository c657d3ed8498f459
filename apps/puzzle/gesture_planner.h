#pragma once

#include <deque>

#include "platform/core/engine.h"
#include "platform/core/math.h"

class PuzzleController;

// Plans the touches that drag a piece (from the tray or the board) so that it ends at a chosen
// world point, keeping the finger inside the screen margins where a held piece follows it. Every
// point it plans lies on the screen; a plan that would need one off it is refused. Used by the
// autoplay bot and by scene tests.
class GesturePlanner {
 public:
  struct Step {
    enum Kind { Down, Move, Up, Wait } kind = Wait;
    engine::Vector2 screen{0, 0};
    // Set on the step after a press: the piece the press must have picked up (any member of its
    // group will do). The bot lets go when it did not; tests ignore it.
    engine::Ref<engine::GameObject> expect;
  };

  // Drags `piece` (or its group) so that the piece's pivot ends at `targetPivot`. False when no
  // press point on the piece, or on another member of its group, keeps the finger inside the
  // margins and on the screen.
  static bool PlanMove(PuzzleController& piece, engine::Vector3 targetPivot, std::deque<Step>& out);
  // The same, aiming the piece's cell centre at `targetCell` as it will lie on the board: a turn
  // on the board keeps the cell in place, so a turned piece put there can be tapped upright.
  static bool PlanMoveCell(PuzzleController& piece, engine::Vector3 targetCell,
                           std::deque<Step>& out);
  // A press and release shorter than the hold time, at the piece's cell centre; false when that
  // point is off the screen, over the tray or covered by another piece.
  static bool PlanTap(PuzzleController& piece, std::deque<Step>& out);
  // Feeds one step into the engine's input (touch 0).
  static void Apply(engine::Engine& engine, const Step& step);
  // No other piece lies over this one at that world point, so a press there would take it.
  static bool PressTakes(const PuzzleController& piece, engine::Vector3 world);
  // A point a finger can press: inside the screen.
  static bool OnScreen(engine::Vector2 screen);

  static engine::Vector3 CellCentre(const PuzzleController& piece);
  static float CellWorldSize(const PuzzleController& piece);
  // World size of a cell on the board, and where an upright piece's cell centre lies from its
  // pivot there.
  static float BoardCellSize();
  static engine::Vector3 UprightBoardCellOffset();
  // Where the piece's cell centre will lie from its pivot once it is on the board, as turned now.
  static engine::Vector3 BoardCellOffset(const PuzzleController& piece);
  static engine::Vector3 HomePivot(const PuzzleController& piece);
  static engine::Vector3 HomeCellCentre(const PuzzleController& piece);
  static engine::Vector2 ToScreen(engine::Vector3 world);
};
