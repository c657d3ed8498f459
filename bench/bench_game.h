/*
 * Boots the game without its managers and loads the Gameplay scene with a rows-sized board handed
 * off first, so a benchmark can reach the board before it runs any frame.
 */
#pragma once

#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_scene.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "scenes/scene_setup.h"

// The game scene in a headless engine, for benchmarks: built, not yet started.
struct BenchGame {
  engine::Engine engine;
  explicit BenchGame(int rows) {
    engine::Application::assetsPath = PUZZLE_BENCH_ASSETS;
    engine::Application::persistentDataPath = "/tmp/puzzle-bench";
    engine.SetScreenSize(1080, 2400);
    // Seeded before the boot, so that runs draw the same random numbers.
    engine::Random::Seed(1);
    BootGame(engine, AppManagers::None);
    HandOffDefaultBoard(rows, false);
    engine.LoadSceneNow("Gameplay");
  }
  void Frame() { engine.Frame(1.0 / 60, 1.0 / 60); }
  PuzzleGenerator& board() { return *GameScene::Board(); }
  engine::Transform* boardNode() { return GameScene::BoardNode(); }
};
