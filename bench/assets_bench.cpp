// The picture pack: how soon a fresh machine's first picture is ready.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pack_builder.h"

namespace fs = std::filesystem;

namespace {

// A picture the server is asked for before the background build made it: both sizes generated.
void BM_PictureOnDemand(benchmark::State& state) {
  const fs::path root = "/tmp/puzzle-bench-pack";
  const std::string path = puzzle_assets::MonthPicturePath("March", 5);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    puzzle_assets::PackBuilder builder(root, {{path, "space", 2}});
    state.ResumeTiming();
    if (!builder.EnsurePicture(path)) state.SkipWithError("the picture was not made");
  }
  fs::remove_all(root);
}
BENCHMARK(BM_PictureOnDemand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
