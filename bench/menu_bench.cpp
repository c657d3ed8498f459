// The menu as the app opens it, headless on a 1080 x 2400 screen: from a fresh engine (the
// managers booted, the catalogue read) to the end of the first frame after which the home
// gallery's visible thumbnails are asked for. The server answers but has no pictures, so
// nothing is decoded on the way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "asset_server.h"
#include "data/catalogue_settings.h"
#include "menu/main_menu_ui.h"
#include "menu/scroll_puzzle.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "scenes/scene_setup.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDir = "/tmp/puzzle-menu-bench";
constexpr double kDt = 1.0 / 60;

bool ThumbnailsRequested() {
  auto menu = MainMenuUI::Instance();
  if (!menu || !menu->mainScrollPuzzle) return false;
  const ScrollPuzzle& g = *menu->mainScrollPuzzle;
  return !g.coroutineQueue.empty() || g.queueRunning.running();
}

void BM_MenuStartToThumbnailsRequested(benchmark::State& state) {
  fs::create_directories(kDir / "empty");
  puzzle_assets::AssetServer server(kDir / "empty", nullptr);
  CatalogueSettings::AssetServer() = "http://127.0.0.1:" + std::to_string(server.Start(0)) + "/";
  engine::Application::assetsPath = PUZZLE_BENCH_ASSETS;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(kDir / "data");
    fs::create_directories(kDir / "data");
    engine::Application::persistentDataPath = (kDir / "data").string();
    engine::Application::cachePath = (kDir / "data" / "cache").string();
    engine::Random::Seed(1);
    state.ResumeTiming();
    {
      engine::Engine engine;
      engine.SetScreenSize(1080, 2400);
      engine::AdSettings ads;
      ads.online = false;
      BootGame(engine, AppManagers::Create, ads);
      engine.LoadSceneNow("MainMenu");
      frames = 0;
      do {
        engine.Frame(kDt, kDt);
        ++frames;
      } while (!ThumbnailsRequested() && frames < 600);
      state.PauseTiming();
      engine.Shutdown();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  server.Stop();
  engine::Application::cachePath.clear();
}
BENCHMARK(BM_MenuStartToThumbnailsRequested)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
