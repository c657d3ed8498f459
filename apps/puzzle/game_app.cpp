/*
 * Starts the puzzle from parsed options and runs its frame loop until a frame limit, a quit or the
 * end of an automatic play. Setup runs in a fixed order: the input script is parsed, paths and
 * data folder are settled, the host and engine are made, the managers boot, and one scene is
 * loaded. The loop then feeds scripted touches and the bot's touches into the engine's input
 * before it runs and presents each frame. Final dumps and screenshots come after the loop, and one
 * exit code gathers the outcome of the whole run.
 */
#include "puzzle/game_app.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "board/pass_information.h"
#include "data/catalogue_settings.h"
#include "data/data_manager.h"
#include "data/extension_methods.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/local_clock.h"
#include "platform/core/random.h"
#include "platform/host/host.h"
#include "platform/net/image_loader.h"
#include "platform/storage/file_system.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "puzzle/autoplay.h"
#include "puzzle/input_script.h"
#include "puzzle/state_dump.h"
#include "scenes/board_art.h"
#include "scenes/scene_setup.h"
#include "services/fire_base_manager.h"

namespace fs = std::filesystem;

namespace {

// When the link cannot be read the result is ".", so the assets are then looked for under the
// working directory.
std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// A variable that is set but empty counts as unset, so the path never starts at "/puzzle" by
// accident. With neither variable the folder is relative to the working directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/puzzle";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/puzzle";
  return ".puzzle-data";
}

std::string DefaultCacheDir() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/puzzle";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/puzzle";
  return ".puzzle-cache";
}

// A headless run without --data-dir keeps its saves, settings and events in a folder of its own,
// removed when the run ends, so a scripted run never touches the player's data. Declared before
// the engine, so the save writer has finished when the folder goes.
class ScratchDataDir {
 public:
  bool Create(std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/puzzle-headless-XXXXXX";
    // mkdtemp replaces the trailing X characters in place, so after success pattern holds the real
    // folder name.
    if (!::mkdtemp(pattern.data())) {
      *error = pattern + ": " + std::strerror(errno);
      return false;
    }
    // Set only once the folder exists: the destructor deletes whatever path_ names, and an empty
    // path_ means there is nothing to delete.
    path_ = pattern;
    return true;
  }
  ~ScratchDataDir() {
    if (path_.empty()) return;
    // The error_code overload reports a failed removal through ec instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The reason for a failure is dropped here; the caller reports only the path.
bool ReadWhole(const std::string& path, std::string& out) {
  std::string err;
  return engine::FileSystem::ReadFile(path, out, &err);
}

// Downloads the full-size picture of a catalogue link, as the menu's start button does, and hands
// it over with the link (and, to resume, the link's save slot).
bool HandOffLink(engine::Engine& engine, engine::Host& host, const Options& o, std::string* why) {
  auto holder = engine::CreateUIObject("LinkPicture", nullptr);
  auto raw = holder->AddComponent<engine::RawImage>();
  engine::ImageLoader loader;
  // At least one second, so a configured zero or negative value still leaves time for a download.
  const int timeOut = std::max(1, FireBaseManager::GetTimeOutDownload());
  loader.options.totalTimeoutMs = timeOut * 1000;
  bool done = false, ok = false;
  loader.Load(ExtensionMethods::ToLink1280x1280(o.link), raw, [&](bool success) {
    done = true;
    ok = success;
  });
  // The loop waits two seconds longer than the loader's own limit, so the loader can report its
  // failure first: a timeout of 10 gives the loader 10000 ms and this loop 12 s. Frames keep
  // running meanwhile, with the host's events pumped before each.
  const auto start = std::chrono::steady_clock::now();
  while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(timeOut + 2)) {
    host.PumpEvents(engine);
    engine.Frame(host.NextFrameTime(), host.NextFrameTime());
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A reported success without a texture is still a failure. An empty loader error is described as
  // a timeout.
  if (!ok || !raw->texture) {
    *why = "cannot download " + ExtensionMethods::ToLink1280x1280(o.link) +
           (loader.error().empty() ? std::string(" (timed out)") : ": " + loader.error());
    return false;
  }
  auto pass = engine::GameObject::Create("PassInformation")->AddComponent<PassInformation>();
  pass->gameplayImage = raw->texture;
  pass->contentLink = o.link;
  pass->rowNumber = o.rows;
  pass->isRotatingGameMode = o.rotate;
  // Clears the slot before the search, so a link without a saved board does not carry one over.
  pass->ResetSlotNumber();
  auto data = DataManager::Instance();
  if (data) {
    // The first slot with this link wins, as the loop stops there.
    const auto& slots = data->saveFile.saveSlotList;
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].imageLink == o.link) {
        // Replay a new board in the link's slot, or continue it.
        pass->SetSlotNumber(static_cast<int>(i));
        pass->isIncompletedMode = slots[i].percentFinish < 100;
        pass->isNewGame = !o.resume;
        // A resumed board takes its size from the save, overriding the rows given in the options.
        if (o.resume) pass->rowNumber = slots[i].rowNumber;
        break;
      }
  }
  if (o.resume && !pass->isLoad) {
    *why = "no saved board for " + o.link;
    // Such a run starts from a new, empty data folder, so the message names the option that makes
    // resuming possible.
    if (o.headless && o.dataDir.empty())
      *why += " (a headless run keeps saves only with --data-dir)";
    return false;
  }
  engine::Destroy(holder);
  return true;
}

}  // namespace

// Returns 2 for an unusable input script and 1 for a failed setup, a bot that did not finish the
// board or an output that could not be written. Otherwise it returns the game's own quit code, or
// 0.
int RunGame(const Options& o) {
  std::vector<ScriptEvent> script;
  if (!o.inputScript.empty()) {
    std::string text, error;
    if (!ReadWhole(o.inputScript, text)) {
      std::fprintf(stderr, "puzzle: cannot read the input script %s\n", o.inputScript.c_str());
      return 2;
    }
    if (!ParseInputScript(text, script, &error)) {
      std::fprintf(stderr, "puzzle: %s: %s\n", o.inputScript.c_str(), error.c_str());
      return 2;
    }
  }
  // The final 0 keeps a driver already chosen in the environment. It has to be set before the host
  // is created to affect it.
  if (o.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);

  engine::Application::isHeadless = o.headless;
  engine::Application::assetsPath = ExecutableDir() + "/assets";
  ScratchDataDir scratch;
  if (o.headless && o.dataDir.empty()) {
    std::string error;
    if (!scratch.Create(&error)) {
      std::fprintf(stderr, "puzzle: cannot make a temporary data folder %s\n", error.c_str());
      return 1;
    }
    engine::Application::persistentDataPath = scratch.path();
  } else {
    engine::Application::persistentDataPath = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  }
  // The cache folder is the same for headless and windowed runs; only the data folder is replaced
  // by a temporary one.
  engine::Application::cachePath = DefaultCacheDir();
  std::string dirError;
  if (!engine::FileSystem::EnsureDirectory(engine::Application::persistentDataPath, &dirError)) {
    std::fprintf(stderr, "puzzle: cannot use the data folder %s: %s\n",
                 engine::Application::persistentDataPath.c_str(), dirError.c_str());
    return 1;
  }

  engine::HostOptions hostOptions;
  hostOptions.headless = o.headless;
  hostOptions.realtime = o.realtime;
  // Declared before the engine, so it outlives it: locals are destroyed in reverse order, the
  // engine first, then the host, then the scratch folder.
  std::unique_ptr<engine::Host> host;
  if (o.headless) {
    hostOptions.width = o.screenWidth;
    hostOptions.height = o.screenHeight;
    host = engine::CreateHeadlessHost(hostOptions);
  } else {
    std::string error;
    host = engine::CreateDesktopHost(hostOptions, &error);
    if (!host) {
      std::fprintf(stderr,
                   "puzzle: no display to open a window on (%s); without one, run it headless: "
                   "puzzle --headless --rows 10 --frames 60 --screenshot board.png\n",
                   error.c_str());
      return 1;
    }
  }

  engine::Engine engine;
  // A headless run uses the seed in the options even when none was given, so repeated runs draw
  // the same numbers. A windowed run without a seed gets a random one.
  engine::Random::Seed(o.seedGiven || o.headless ? o.seed : std::random_device{}());
  if (o.headless) engine.SetScreenSize(o.screenWidth, o.screenHeight);
  engine::LocalClock::OverrideToday(o.date);
  FireBaseManager::SetRemoteConfigUrl(o.remoteConfig);
  if (!o.assetServer.empty()) {
    // The stored address always ends in a slash, so "host/a" becomes "host/a/". The emptiness
    // check above is what makes back() valid.
    CatalogueSettings::AssetServer() =
        o.assetServer.back() == '/' ? o.assetServer : o.assetServer + "/";
  }
  // The seed, date and server settings above are in place before the managers are created.
  BootGame(engine, AppManagers::Create, o.ads);
  // The first frame need not wait for the cloths the background picker shows.
  board_art::SetWeaveAhead(true);

  // A board chosen on the command line skips the menu.
  if (o.scene == "MeshDemo") {
    SetUpMeshDemo({o.rows > 0 ? o.rows : 10, o.assembled});
    engine.LoadSceneNow("MeshDemo");
  } else if (!o.link.empty()) {
    std::string why;
    if (!HandOffLink(engine, *host, o, &why)) {
      std::fprintf(stderr, "puzzle: %s\n", why.c_str());
      return 1;
    }
    engine.LoadSceneNow("Gameplay");
  } else if (o.rows > 0) {
    HandOffDefaultBoard(o.rows, o.rotate);
    engine.LoadSceneNow("Gameplay");
  } else {
    engine.LoadSceneNow("MainMenu");
  }

  auto events = ByFrame(script);
  long lastScriptFrame = script.empty() ? 0 : events.rbegin()->first;
  long frames = o.frames;
  // Without a frame count, a headless run goes one frame past the last script event: an event at
  // frame 50 gives 51 frames, and no script gives 1. The extra frame lets a tap on the last frame
  // be released. A windowed run keeps the negative count and has no limit.
  if (frames < 0 && o.headless) frames = std::max<long>(1, lastScriptFrame + 1);

  std::unique_ptr<Autoplay> bot;
  if (o.autoplay) {
    bot =
        std::make_unique<Autoplay>(o.autoplayMerge ? Autoplay::Mode::Merge : Autoplay::Mode::Home);
    // The bot decides when to stop, so the count derived from the script is lifted; botFrameLimit
    // still bounds the run.
    if (o.frames < 0) frames = -1;
  }
  const long botFrameLimit = 200000;

  int code = 0;
  std::multimap<long, std::string> releaseTaps;
  for (long f = 1; frames < 0 || f <= frames; ++f) {
    bool quit = false;
    // Events for frame f are applied before that frame runs, so the engine sees the touches in the
    // same frame.
    for (auto [it, end] = events.equal_range(f); it != end; ++it) {
      const ScriptEvent& e = it->second;
      switch (e.kind) {
        case ScriptEvent::Kind::Down:
          engine.input().PointerDown(e.id, {e.x, e.y});
          break;
        case ScriptEvent::Kind::Move:
          engine.input().PointerMove(e.id, {e.x, e.y});
          break;
        case ScriptEvent::Kind::Up:
          engine.input().PointerUp(e.id);
          break;
        case ScriptEvent::Kind::Tap: {
          engine::Vector2 at;
          if (!TapPoint(e.text, at)) {
            std::fprintf(stderr, "puzzle: line %d: no UI node named %s to tap\n", e.line,
                         e.text.c_str());
            // Leaves only the switch: a tap without a target is reported and the script goes on,
            // with the exit code unchanged.
            break;
          }
          engine.input().PointerDown(0, at);
          // The finger stays down for exactly one engine frame: pressed before frame 5, it is
          // lifted before frame 6.
          releaseTaps.emplace(f + 1, e.text);
          break;
        }
        // The dump is written before frame f runs, so it shows the state that frame f - 1 left.
        case ScriptEvent::Kind::Dump: {
          std::string err;
          if (!WriteStateDump(e.text, &err))
            std::fprintf(stderr, "puzzle: cannot write %s: %s\n", e.text.c_str(), err.c_str());
          break;
        }
        case ScriptEvent::Kind::Screenshot: {
          std::string err;
          if (!host->Screenshot(engine, e.text, &err))
            std::fprintf(stderr, "puzzle: screenshot %s failed: %s\n", e.text.c_str(), err.c_str());
          break;
        }
        case ScriptEvent::Kind::Quit:
          // The remaining events of this frame are still handled; the loop ends after them,
          // without running the frame.
          quit = true;
          break;
      }
    }
    for (auto [it, end] = releaseTaps.equal_range(f); it != end; ++it) engine.input().PointerUp(0);
    if (quit) break;
    if (!host->PumpEvents(engine)) break;
    if (bot) {
      bot->BeforeFrame(engine);
      if (bot->finished() || f > botFrameLimit) {
        if (bot->succeeded()) {
          // Frame f has not run yet when the bot reports, hence f - 1.
          std::printf("autoplay: every piece is home after %ld frames\n", f - 1);
          // A script or a frame count reaching further plays on from the finished board.
          if (lastScriptFrame >= f || o.frames >= f) {
            bot.reset();
            // If the bot finishes at f = 600 with no frame count and a last script event at 900,
            // the run goes on to frame 901. Dropping the bot also keeps the check after the loop
            // from counting this as unfinished.
            frames = std::max<long>(o.frames, lastScriptFrame + 1);
          }
        } else {
          std::printf("autoplay: gave up after %ld frames: %s\n", f - 1,
                      bot->finished() ? bot->failure().c_str() : "out of frames");
          code = 1;
        }
        if (bot) break;
      }
    }
    double dt = host->NextFrameTime();
    engine.Frame(dt, dt);
    host->RenderAndPresent(engine);
    if (engine::Application::quitRequested()) {
      code = engine::Application::quitCode();
      break;
    }
  }

  // Reached when the frame count ran out, the window closed or a quit came first. It counts as a
  // failure even if the game quit with code 0.
  if (bot && !bot->finished()) {
    std::printf("autoplay: stopped after %ld frames before every piece was home\n",
                static_cast<long>(engine.frameCount()));
    code = 1;
  }
  if (!o.dumpState.empty()) {
    std::string err;
    if (!WriteStateDump(o.dumpState, &err)) {
      std::fprintf(stderr, "puzzle: cannot write %s: %s\n", o.dumpState.c_str(), err.c_str());
      // An earlier nonzero code is kept, so a failed dump does not hide the first cause. The
      // screenshot below follows the same rule.
      code = code ? code : 1;
    }
  }
  if (!o.screenshot.empty()) {
    std::string err;
    if (!host->Screenshot(engine, o.screenshot, &err)) {
      std::fprintf(stderr, "puzzle: screenshot %s failed: %s\n", o.screenshot.c_str(), err.c_str());
      code = code ? code : 1;
    }
  }
  // The host is asked to stop: the game hears it as a pause before the process ends.
  engine.Pause(true);
  return code;
}
