#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/engine.h"

// A real "Gameplay" scene in a headless engine, driven frame by frame.
class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override;
  void TearDown() override;

  // Hands off a board of `rows` per side (0: no hand-off) and builds the scene; the board is
  // built in the first frame, which this runs.
  void StartGame(int rows, bool rotate = false, const std::string& topLeft = "");
  void RunFrames(int n);

  PuzzleGenerator& board();
  engine::Ref<PuzzleController> Piece(int column, int row);

  std::unique_ptr<engine::Engine> engine_;
  std::string dataDir_;
};
