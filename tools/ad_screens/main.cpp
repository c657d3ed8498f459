// Screenshots of the substitute adverts over the game scene, for docs/screens (nothing in the
// game shows adverts by itself yet): ad_screens OUTDIR [WIDTHxHEIGHT]
// writes ad-banner.png, ad-interstitial.png (its close offered) and ad-rewarded.png (counting).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/host/host.h"
#include "platform/services/ad_network.h"
#include "scenes/scene_setup.h"

namespace {

constexpr double kDt = 1.0 / 60;

// Adding 0.5 rounds to the nearest whole frame, so 0.5 s is 30 frames and 0.1 s is 6. Time here is
// simulated; nothing waits for the clock.
void Frames(engine::Engine& engine, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine.Frame(kDt, kDt);
}

}  // namespace

// Returns 2 for a bad command line and 1 when the scratch folder or a screenshot fails.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ad_screens OUTDIR [WIDTHxHEIGHT]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int width = 1080, height = 2400;
  // Both numbers must be read, so "1080" alone is refused.
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "ad_screens: the size is WIDTHxHEIGHT, not %s\n", argv[2]);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  // mkdtemp overwrites the X's in place, so this has to be a writable array rather than a pointer
  // to a literal.
  char scratch[] = "/tmp/ad-screens-XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("ad_screens: mkdtemp");
    return 1;
  }
  // The final 0 keeps a driver the caller has already set.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Application::isHeadless = true;
  // Assets are found beside the executable, so the tool can be started from any working directory.
  engine::Application::assetsPath =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets").string();
  engine::Application::persistentDataPath = scratch;

  int code = 0;
  {
    // Locals of this block are destroyed in reverse order: the engine goes before the host, and
    // both before the scratch folder is removed below.
    auto host = engine::CreateHeadlessHost(engine::HostOptions{true, width, height, "ad_screens"});
    engine::Engine engine;
    engine.SetScreenSize(width, height);
    engine::Random::Seed(1);
    engine::AdSettings ads;
    ads.loadDelaySeconds = 0;
    ads.online = true;
    BootGame(engine, AppManagers::Create, ads);
    HandOffDefaultBoard(10, false);
    engine.LoadSceneNow("Gameplay");
    Frames(engine, 1);

    auto shoot = [&](const char* name) {
      std::string error;
      const std::string path = (out / name).string();
      if (!host->Screenshot(engine, path, &error)) {
        std::fprintf(stderr, "ad_screens: %s: %s\n", path.c_str(), error.c_str());
        // A failed shot is remembered for the exit status, but the remaining ones are still taken.
        code = 1;
      } else {
        std::printf("%s\n", path.c_str());
      }
    };
    engine::AdNetwork& network = *engine.module<engine::AdNetwork>();
    auto banner = network.CreateBanner(ads.bannerUnit);
    banner->Load();
    Frames(engine, 0.5);
    shoot("ad-banner.png");

    auto interstitial = network.CreateInterstitial(ads.interstitialUnit);
    interstitial->Load();
    Frames(engine, 0.1);
    if (!interstitial->Show("screens")) std::fprintf(stderr, "ad_screens: no interstitial\n");
    // Runs just past the moment the close is offered, so that it shows in the shot.
    Frames(engine, engine::kInterstitialCloseSeconds + 0.2);
    shoot("ad-interstitial.png");
    network.Close();

    auto rewarded = network.CreateRewarded(ads.rewardedUnit);
    rewarded->Load();
    Frames(engine, 0.1);
    if (!rewarded->Show()) std::fprintf(stderr, "ad_screens: no rewarded video\n");
    // Stops 30% of the way through the countdown, while it is still running.
    Frames(engine, ads.countdownSeconds * 0.3);
    shoot("ad-rewarded.png");
  }
  std::filesystem::remove_all(scratch, ec);
  return code;
}
