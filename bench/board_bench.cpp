// Board building and idle frames of the game scene, headless.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_game.h"

namespace {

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
    auto game = std::make_unique<BenchGame>(20);
    PuzzleGenerator* b = &game->board();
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
  BenchGame game(20);
  game.engine.Frame(1.0 / 60, 1.0 / 60);  // builds the board
  for (int i = 0; i < 10; ++i) game.engine.Frame(1.0 / 60, 1.0 / 60);
  for (auto _ : state) game.engine.Frame(1.0 / 60, 1.0 / 60);
  state.counters["resident_MB"] = ResidentMb();
}
BENCHMARK(BM_IdleFrame20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
