#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>

#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/engine.h"
#include "platform/services/ad_network.h"
#include "puzzle/gesture_planner.h"
#include "support/temp_folder.h"

// A real "Gameplay" scene in a headless engine, driven frame by frame.
class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override;
  void TearDown() override;

  // The adverts the next StartEngine boots with: offline unless a test says otherwise, so no
  // banner moves the dock under a test that did not ask for one.
  engine::AdSettings ads_ = [] {
    engine::AdSettings s;
    s.online = false;
    return s;
  }();

  // A new engine, booted as the app boots, on the same data folder: the app started (again).
  void StartEngine(unsigned seed);

  // Hands off a board of `rows` per side (0: no hand-off) and builds the scene; the board is
  // built in the first frame, which this runs.
  void StartGame(int rows, bool rotate = false, const std::string& topLeft = "");
  void RunFrames(int n);

  // Touches, one step a frame, until the steps are used up (then `settle` more frames).
  void Play(std::deque<GesturePlanner::Step> steps, int settle = 3);
  // Drags a piece so that its pivot ends at `targetPivot` (world) and releases it there.
  void DragTo(PuzzleController& piece, engine::Vector3 targetPivot);
  void Tap(PuzzleController& piece);
  // Presses the active UI node named `name` at its centre with touch `finger` and lifts it a frame
  // later, as an input script's `F tap NAME` does; the click has happened when it returns.
  ::testing::AssertionResult TapUi(const std::string& name, int finger = 0);
  void Down(engine::Vector2 screen) { engine_->input().PointerDown(0, screen); }
  void MoveTo(engine::Vector2 screen) { engine_->input().PointerMove(0, screen); }
  void Up() { engine_->input().PointerUp(0); }
  // World point of a viewport point, and screen pixels of a world point.
  engine::Vector3 ViewportToWorld(float vx, float vy);
  engine::Vector2 Screen(engine::Vector3 world);
  // Puzzle ratio r of the board.
  float R();
  PuzzleController& TrayPiece(int slot);
  // Scrolls the tray with a finger until the piece's slot is in the middle of the screen.
  void ScrollTrayTo(PuzzleController& piece);
  // A piece of the board by its home cell, brought into sight in the tray first.
  PuzzleController& InSight(int column, int row);

  // Puts every piece but `keep` home at once, as a restored board has them, counting each.
  void AllHomeBut(std::initializer_list<const PuzzleController*> keep);

  PuzzleGenerator& board();
  engine::Ref<PuzzleController> Piece(int column, int row);

  // Before the engine, so the save writer has finished when the folder goes.
  engine::TempFolder dataFolder_{std::string("puzzle-test-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const std::string dataDir_ = dataFolder_.path();
  std::unique_ptr<engine::Engine> engine_;
};
