// The home gallery of the whole catalogue (1,224 pictures, 612 rows) as the menu shows it,
// headless on a 1080 x 2400 screen: the cost of a frame while it scrolls at the top, in the
// middle and at the end, with every thumbnail already in memory or coming from the disk
// cache; and how many frames a thumbnail from the disk cache takes to show once its row
// scrolls into sight, frames paced as on a device (1/60 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "asset_server.h"
#include "data/catalogue_settings.h"
#include "data/image_link_manager.h"
#include "menu/puzzle_item.h"
#include "menu/scroll_puzzle.h"
#include "pack_builder.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/net/image_loader.h"
#include "platform/render/camera.h"
#include "platform/storage/file_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_rect.h"
#include "scenes/gallery_view.h"
#include "scenes/scene_setup.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDir = "/tmp/puzzle-gallery-bench";
constexpr double kDt = 1.0 / 60;

// Two of the pack's real thumbnails (320 x 320 JPEG), made once.
const std::vector<std::string>& Thumbnails() {
  static const std::vector<std::string> files = [] {
    puzzle_assets::PackBuilder builder(kDir / "pack", puzzle_assets::DefaultPackEntries());
    builder.Build(2);
    std::vector<std::string> out;
    for (size_t i = 0; i < 2; ++i) {
      std::string body;
      engine::FileSystem::ReadFile(
          (kDir / "pack" / puzzle_assets::ThumbnailPath(builder.entries()[i].path)).string(), body);
      out.push_back(body);
    }
    return out;
  }();
  return files;
}

// The game booted with its managers, the catalogue's links naming a server that answers (so
// the device counts as online) but has no pictures: every thumbnail comes from the disk cache
// or from memory.
struct HomeGallery {
  engine::Engine engine;
  puzzle_assets::AssetServer server{kDir / "empty", nullptr};
  engine::Ref<ScrollPuzzle> gallery;
  engine::Ref<engine::RecyclingList> list;

  enum class Cached { Memory, Disk };

  explicit HomeGallery(Cached cached) {
    fs::remove_all(kDir / "data");
    fs::create_directories(kDir / "data");
    fs::create_directories(kDir / "empty");
    engine::Application::assetsPath = PUZZLE_BENCH_ASSETS;
    engine::Application::persistentDataPath = (kDir / "data").string();
    engine::Application::cachePath = (kDir / "data" / "cache").string();
    CatalogueSettings::AssetServer() = "http://127.0.0.1:" + std::to_string(server.Start(0)) + "/";
    engine.SetScreenSize(1080, 2400);
    engine::Random::Seed(1);
    engine::AdSettings ads;
    ads.online = false;
    BootGame(engine, AppManagers::Create, ads);
    engine.Frame(kDt, kDt);

    auto catalogue = ImageLinkManager::Instance();
    const auto& links = catalogue->mainmenuLinkAsset.ImageLink;
    const auto& files = Thumbnails();
    if (cached == Cached::Disk) {
      for (size_t i = 0; i < links.size(); ++i) {
        const std::string path = engine::ImageLoader::CacheFilePath(links[i].link);
        engine::FileSystem::EnsureDirectory(fs::path(path).parent_path().string());
        engine::FileSystem::WriteFileAtomic(path, files[i % files.size()], nullptr, false);
      }
    } else {
      // Decoded once; the cache's entries share them (1,224 distinct ones would take 500 MB).
      std::vector<engine::TexturePtr> decoded;
      for (const auto& f : files)
        decoded.push_back(engine::Texture::LoadFromMemory(f.data(), f.size()));
      auto& cache = catalogue->mainmenuTextureContainer;
      for (size_t i = 0; i < cache.size(); ++i) cache[i] = decoded[i % decoded.size()];
    }

    engine.RegisterScene("GalleryBench", [this] {
      auto cam = engine::GameObject::Create("Main Camera");
      cam->tag = "MainCamera";
      cam->transform()->SetPosition({0, 0, -10});
      cam->AddComponent<engine::Camera>();
      auto canvas = engine::CreateUIObject("Canvas", nullptr);
      canvas->AddComponent<engine::Canvas>()->SetSortingLayerName("UI");
      canvas->AddComponent<engine::CanvasScaler>()->screenMatchMode =
          engine::CanvasScaler::ScreenMatchMode::Expand;
      // The home page's gallery below the feature cards, above the bottom bar.
      auto container = engine::CreateUIObject("MainGallery", canvas->transform());
      auto* rt = static_cast<engine::RectTransform*>(container->transform());
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetOffsetMin({0, 260});
      rt->SetOffsetMax({0, -900});
      gallery = BuildMainGallery(container->transform());
    });
    engine.LoadSceneNow("GalleryBench");
    list = gallery->infiniteScroll;
    Frame();
  }
  ~HomeGallery() {
    gallery.reset();
    list.reset();
    engine.Shutdown();
    server.Stop();
    engine::Application::cachePath.clear();
  }
  void Frame() { engine.Frame(kDt, kDt); }
  // A frame and the rest of its 1/60 s, as on a device.
  void PacedFrame() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
    Frame();
    std::this_thread::sleep_until(end);
  }
  int rows() const { return list->rowCount(); }
};

enum Where { kTop, kMiddle, kEnd };
const char* WhereName(int where) {
  return where == kTop ? "top" : where == kMiddle ? "middle" : "end";
}

struct FrameTimes {
  std::vector<double> us;
  template <class F>
  void Time(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  void Report(benchmark::State& state) {
    std::sort(us.begin(), us.end());
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["p999_us"] = us[us.size() * 999 / 1000];
    state.counters["max_us"] = us.back();
  }
};

// A hard fling, turned every 20 frames, about a row a frame, from the place: each row that comes
// in is a view recycled and filled, with its marks looked up and its pictures shown from the
// cache in memory (Memory), or asked of the disk cache, decoded on the loader's thread and
// shown as they come, one a frame (Disk: the first visits of a fresh list; frames paced at 60 a
// second so the decoder keeps up as on a device; only the frame itself is timed).
void FrameWhileFlinging(benchmark::State& state, HomeGallery::Cached cached) {
  HomeGallery g(cached);
  const int where = static_cast<int>(state.range(0));
  const int start = where == kTop ? 0 : where == kMiddle ? g.rows() / 2 : g.rows() - 1;
  g.list->ScrollToRow(start);
  g.Frame();
  const float speed = where == kEnd ? -30000.0f : 30000.0f;
  FrameTimes times;
  int i = 0;
  const bool paced = cached == HomeGallery::Cached::Disk;
  for (auto _ : state) {
    if (i++ % 20 == 0) g.list->scrollRect()->velocity.y = (i / 20) % 2 ? -speed : speed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
    times.Time([&] { g.Frame(); });
    if (paced) {
      state.PauseTiming();
      std::this_thread::sleep_until(end);
      state.ResumeTiming();
    }
  }
  times.Report(state);
  state.counters["cached"] = g.gallery->StateJson()["cached"].get<double>();
  state.SetLabel(WhereName(where));
}
void BM_FrameWhileFlingingFromMemory(benchmark::State& state) {
  FrameWhileFlinging(state, HomeGallery::Cached::Memory);
}
void BM_FrameWhileFlingingFromDisk(benchmark::State& state) {
  FrameWhileFlinging(state, HomeGallery::Cached::Disk);
}
BENCHMARK(BM_FrameWhileFlingingFromMemory)->DenseRange(kTop, kEnd)->Unit(benchmark::kMicrosecond);
// Each picture decoded is a texture of its own (400 KB): a bounded run.
BENCHMARK(BM_FrameWhileFlingingFromDisk)
    ->DenseRange(kTop, kEnd)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// A finger drags the list up at `pixels` a frame, paced at 60 frames a second, over rows never
// shown since the start (their thumbnails in the disk cache): for each row, the frames from
// the one whose drawing first shows part of it to the one that shows both its pictures (0: they
// were there as it came in, fetched with the spare row the list keeps below the screen).
void BM_DiskCachedThumbnailOnScreen(benchmark::State& state) {
  HomeGallery g(HomeGallery::Cached::Disk);
  const float pixels = static_cast<float>(state.range(0));
  auto* viewport = static_cast<engine::RectTransform*>(g.list->transform());
  auto visible = [&](int row) {
    engine::GameObject* view = g.list->viewOf(row);
    if (!view) return false;
    engine::Vector3 a[4], b[4];
    static_cast<engine::RectTransform*>(view->transform())->GetWorldCorners(a);
    viewport->GetWorldCorners(b);
    return a[0].y < b[1].y && a[1].y > b[0].y;  // bottom below the top, top above the bottom
  };
  auto shown = [&](int row) {
    engine::GameObject* view = g.list->viewOf(row);
    auto item = view ? view->GetComponent<PuzzleItem>() : engine::Ref<PuzzleItem>();
    return item && item->isLoadImgDone1 && item->isLoadImgDone2;
  };
  // Start with the screen's rows shown, then measure the rows that come in below.
  while (!shown(0) || !shown(2)) g.PacedFrame();
  std::vector<int> delays;
  std::vector<int> cameAt(g.rows(), -1);
  int frame = 0, next = 0;
  for (int row = 0; row < g.rows() && visible(row); ++row) next = row + 1;
  engine::Vector2 at(540, 900);
  g.engine.input().PointerDown(0, at);
  for (auto _ : state) {
    at.y += pixels;
    if (at.y > 2000) {  // lift and start a new stroke lower down, as a thumb does
      g.engine.input().PointerUp(0);
      g.PacedFrame();
      ++frame;
      at.y = 900;
      g.engine.input().PointerDown(0, at);
    } else {
      g.engine.input().PointerMove(0, at);
    }
    g.PacedFrame();
    ++frame;
    if (next < g.rows() && cameAt[next] < 0 && visible(next)) cameAt[next++] = frame;
    for (int row = 0; row < next; ++row)
      if (cameAt[row] >= 0 && shown(row)) {
        delays.push_back(frame - cameAt[row]);
        cameAt[row] = -2;  // measured
      }
  }
  g.engine.input().PointerUp(0);
  if (delays.empty()) return;
  std::sort(delays.begin(), delays.end());
  double sum = 0;
  for (int d : delays) sum += d;
  state.counters["rows"] = static_cast<double>(delays.size());
  state.counters["frames_mean"] = sum / delays.size();
  state.counters["frames_max"] = delays.back();
  state.SetLabel(std::to_string(static_cast<int>(pixels)) + " px a frame");
}
BENCHMARK(BM_DiskCachedThumbnailOnScreen)
    ->Arg(20)
    ->Arg(60)
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// A jump to rows never shown (ScrollToRow) with nothing else queued: the frames until the first
// and until the last picture wholly on the screen shows, paced at 60 a second. The downloads
// run one at a time in the order the rows were filled (the spare row above first), a picture a
// frame.
void BM_DiskCachedScreenAfterAJump(benchmark::State& state) {
  HomeGallery g(HomeGallery::Cached::Disk);
  int target = 10;
  std::vector<double> first, last;
  for (auto _ : state) {
    state.PauseTiming();
    while (g.gallery->StateJson()["queued"].get<int>() > 0 || !g.gallery->queueRunning.running())
      g.PacedFrame();
    for (int i = 0; i < 3; ++i) g.PacedFrame();  // the last one shown
    state.ResumeTiming();
    g.list->ScrollToRow(target);
    std::vector<int> rows;
    for (int row : g.list->rowsWithViews())
      if (row >= target && row < target + 2) rows.push_back(row);  // wholly on the screen
    int frames = 0, firstAt = -1;
    auto count = [&] {
      int n = 0;
      for (int row : rows) {
        auto item = g.list->viewOf(row)->GetComponent<PuzzleItem>();
        n += item->isLoadImgDone1 + item->isLoadImgDone2;
      }
      return n;
    };
    while (count() < static_cast<int>(rows.size()) * 2 && frames < 600) {
      g.PacedFrame();
      ++frames;
      if (firstAt < 0 && count() > 0) firstAt = frames;
    }
    first.push_back(firstAt);
    last.push_back(frames);
    target += 40;
    if (target >= g.rows() - 4) target = 10;
  }
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / v.size();
  };
  state.counters["first_frames"] = mean(first);
  state.counters["last_frames"] = mean(last);
}
BENCHMARK(BM_DiskCachedScreenAfterAJump)->Iterations(12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
