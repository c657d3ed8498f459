// The save file, the catalogue and the picture cache, headless.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <filesystem>

#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "data/save_file_format.h"
#include "platform/core/engine.h"
#include "platform/net/image_loader.h"
#include "platform/storage/file_system.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace fs = std::filesystem;

namespace {

SaveSlot BigSlot(int index) {
  SaveSlot s;
  s.rowNumber = 20;
  s.slotIndex = index;
  s.totalCorner = 76;
  s.totalCornerNotInPos = 40;
  s.imageLink =
      "http://127.0.0.1:8765/GameAssets/Quarnival/quarnival-Thumbnail/ArtAsset/ArtAsset_" +
      std::to_string(index) + "_1280x1280.jpg";
  for (int i = 0; i < 400; ++i)
    s.puzzleDataList.push_back({i % 3 == 0, i % 5 == 0, -3.21f + i * 0.0137f, 2.5f - i * 0.011f,
                                static_cast<float>((i % 4) * 90)});
  s.percentFinish = SaveFileFormat::PercentFinish(134, 400);  // every third piece home
  return s;
}

struct DataGame {
  engine::Engine engine;
  engine::Ref<DataManager> data;
  explicit DataGame(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Application::persistentDataPath = dir.string();
    data = CreateDataManagerObject();
    engine.Frame(1.0 / 60, 1.0 / 60);
    for (int i = 0; i < 50; ++i) data->SaveGame(BigSlot(i), -1);
    data->FlushWrites();
  }
};

// One 400-piece slot saved into a file of 50 such slots (2.2 MB): what the frame pays, or with
// `untilOnDisk` the time until the file is synced to the disk.
void SaveSlotInto50(benchmark::State& state, bool untilOnDisk) {
  DataGame game(untilOnDisk ? "/tmp/puzzle-bench-save-disk" : "/tmp/puzzle-bench-save");
  int i = 0;
  for (auto _ : state) {
    SaveSlot s = BigSlot(i % 50);
    s.puzzleDataList[1].currentPosX += static_cast<float>(i % 7);  // a move since the last save
    game.data->SaveGame(s, i % 50);
    if (untilOnDisk) game.data->FlushWrites();
    ++i;
  }
  game.data->FlushWrites();
}
BENCHMARK_CAPTURE(SaveSlotInto50, Frame, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveSlotInto50, OnDisk, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading that file back.
void BM_LoadGame50(benchmark::State& state) {
  DataGame game("/tmp/puzzle-bench-load");
  for (auto _ : state) {
    game.data->LoadGame();
    benchmark::DoNotOptimize(game.data->saveFile.saveSlotList.size());
  }
}
BENCHMARK(BM_LoadGame50)->Unit(benchmark::kMillisecond);

// The whole catalogue read at start.
void BM_CatalogueOnInit(benchmark::State& state) {
  engine::Application::assetsPath = PUZZLE_BENCH_ASSETS;
  engine::Engine engine;
  auto catalogue = CreateImageLinkManagerObject();
  for (auto _ : state) {
    catalogue->mainmenuLinkAsset.ImageLink.clear();
    catalogue->OnInit();
  }
}
BENCHMARK(BM_CatalogueOnInit)->Unit(benchmark::kMillisecond);

// A full-size picture from the disk cache to a texture ready to draw.
void BM_CachedPictureToTexture(benchmark::State& state) {
  engine::Application::cachePath = "/tmp/puzzle-bench-cache";
  engine::Engine engine;
  const std::string url = "http://127.0.0.1:1/never/asked.jpg";  // served from the cache only
  const std::string file = engine::ImageLoader::CacheFilePath(url);
  fs::create_directories(fs::path(file).parent_path());
  {
    std::vector<uint8_t> rgb(1280 * 1280 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    stbi_write_jpg(file.c_str(), 1280, 1280, 3, rgb.data(), 85);
  }
  auto target = engine::CreateUIObject("target", nullptr)->AddComponent<engine::RawImage>();
  engine::ImageLoader loader;
  for (auto _ : state) {
    bool done = false;
    loader.Load(url, target, [&](bool ok) { done = ok; });
    while (!done) engine.Frame(0, 0);
  }
}
BENCHMARK(BM_CachedPictureToTexture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
