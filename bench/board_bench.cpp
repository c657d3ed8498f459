// Board building and idle frames of the game scene, headless.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics_2d.h"
#include "platform/ui/event_system.h"
#include "scenes/scene_setup.h"

namespace {

struct Game {
  engine::Engine engine;
  Game(int rows) {
    engine::Application::assetsPath = PUZZLE_BENCH_ASSETS;
    engine::Application::persistentDataPath = "/tmp";
    engine.SetScreenSize(1080, 2400);
    engine::Random::Seed(1);
    engine::Physics2D::Install(engine);
    engine::EventSystem::Install(engine);
    RegisterScenes();
    auto pass = engine::GameObject::Create("PassInformation")->AddComponent<PassInformation>();
    pass->rowNumber = rows;
    pass->gameplayImage = LoadDefaultPicture();
    engine.LoadSceneNow("Gameplay");
  }
  PuzzleGenerator* board() {
    for (const auto& go : engine.objects())
      if (auto g = go->GetComponent<PuzzleGenerator>()) return g.get();
    return nullptr;
  }
};

double ResidentMb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The board build itself (SetPieces: copies, painting, tray, shuffle) on a 20 x 20 board.
void BM_BuildBoard20(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(20);
    PuzzleGenerator* b = game->board();
    b->size = {20, 20};
    b->main->GetBasePieces();
    state.ResumeTiming();
    b->SetPieces();
    benchmark::DoNotOptimize(b->pieces.size());
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildBoard20)->Unit(benchmark::kMillisecond);

// One headless frame with 400 idle pieces.
void BM_IdleFrame20(benchmark::State& state) {
  Game game(20);
  game.engine.Frame(1.0 / 60, 1.0 / 60);  // builds the board
  for (int i = 0; i < 10; ++i) game.engine.Frame(1.0 / 60, 1.0 / 60);
  for (auto _ : state) game.engine.Frame(1.0 / 60, 1.0 / 60);
  state.counters["resident_MB"] = ResidentMb();
}
BENCHMARK(BM_IdleFrame20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
