/*
 * Waits frame by frame until a preview holds a full-size picture, then loads a scene, or gives up
 * with a toast and hands back the caller's lock. DifficultyPanelSceneLoad builds the callbacks
 * that LoadSceneWithPicture asks on each pass of its loop. LoadFullSizePreview runs beside it and
 * fills the preview; the two share no state here beyond that preview, the hand-off and whatever
 * the caller's downloadFailed reports.
 */
#include "menu/picture_scene_load.h"

#include <algorithm>
#include <optional>

#include "board/pass_information.h"
#include "data/extension_methods.h"
#include "data/image_link_manager.h"
#include "menu/difficult_selection_ui.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/net/image_loader.h"
#include "platform/net/server_reachability.h"
#include "platform/ui/raw_image.h"
#include "services/common_utils.h"
#include "services/fire_base_manager.h"

// Width alone decides, so a failure picture of the same width passes too and has to be told apart
// by the caller.
bool IsFullSizePicture(const engine::TexturePtr& picture) {
  return picture && picture->width == kFullSizePictureWidth;
}

bool NetworkReachableNow() {
  // Without an engine or a reachability component the answer is yes, so a load is not given up for
  // a network that cannot be tested.
  if (!engine::Engine::HasCurrent()) return true;
  engine::ServerReachability* server = engine::ServerReachability::Of(engine::Engine::Current());
  if (!server) return true;
  engine::NetworkReachability& probe = server->probe();
  if (!probe.cached()) probe.Check(nullptr);
  return probe.lastAnswer().value_or(true);
}

namespace {

// The reachability's answer if it is fresh; otherwise a probe starts and nothing is known yet.
std::optional<bool> FreshReachability() {
  if (!engine::Engine::HasCurrent()) return true;
  engine::ServerReachability* server = engine::ServerReachability::Of(engine::Engine::Current());
  if (!server) return true;
  engine::NetworkReachability& probe = server->probe();
  // Read before the probe starts: a stale answer comes back as unknown, and the caller asks again
  // on a later frame.
  std::optional<bool> fresh = probe.cached();
  if (!fresh) probe.Check(nullptr);
  return fresh;
}

// A probe gives up after its own time-out; this only guards against one that never answers.
constexpr double kProbeWaitSeconds = 5;

void GiveUp(const PictureSceneLoad& load, bool offline) {
  // Offline the toast comes first, as the player learns why before the button comes back.
  if (offline) {
    CommonUtils::ShowShortToast(kNoInternetToast);
    if (load.releaseLock) load.releaseLock();
  } else {
    if (load.releaseLock) load.releaseLock();
    CommonUtils::ShowShortToast(kFailedToLoadToast);
  }
}

}  // namespace

// Both parameters are taken by value because the routine outlives the call; references could
// dangle after the first wait.
engine::Routine LoadSceneWithPicture(std::string sceneName, PictureSceneLoad load) {
  double timer = 0;
  for (;;) {
    const engine::TexturePtr picture = load.picture ? load.picture() : nullptr;
    if (IsFullSizePicture(picture)) {
      if (load.failurePicture && picture == load.failurePicture) {
        GiveUp(load, false);
        co_return;
      }
      break;
    }
    if (load.timeOutSeconds) {
      // The first pass already counts a frame: with a time-out of 20 and frames of 0.5 seconds,
      // the 40th pass gives up. The picture is tested before the timer, so one that arrives on
      // that last frame still loads.
      timer += engine::Time::deltaTime();
      if (timer >= *load.timeOutSeconds) {
        GiveUp(load, false);
        co_return;
      }
      if (!NetworkReachableNow()) {
        GiveUp(load, true);
        co_return;
      }
    }
    if (load.downloadFailed && load.downloadFailed()) {
      // Which toast: a refused download may mean the server, or the whole network, is gone.
      const double asked = engine::Time::realtimeSinceStartup();
      // Wall-clock time bounds this wait, so it ends even while game time stands still. No answer
      // within it counts as online, which gives the failed-to-load toast.
      std::optional<bool> online;
      while (!(online = FreshReachability()) &&
             engine::Time::realtimeSinceStartup() - asked < kProbeWaitSeconds)
        co_await engine::NextFrame();
      GiveUp(load, !online.value_or(true));
      co_return;
    }
    co_await engine::NextFrame();
  }
  if (load.handOver) load.handOver();
  // The lock is not released on this path. A null operation ends the routine at once.
  auto operation = engine::SceneManager::LoadSceneAsync(sceneName);
  while (operation && !operation->isDone) co_await engine::NextFrame();
}

// `ended` is called without a test, so it must be set.
engine::Routine LoadFullSizePreview(engine::Ref<engine::RawImage> preview, std::string link,
                                    std::function<void(bool shown)> ended) {
  // Lives in the routine's own frame, so stopping the routine destroys it. A remote time-out of 15
  // gives it 30000 ms, and one of 5 gives the floor of 20000 ms.
  engine::ImageLoader loader;
  // Outlives the scene-load routine's time-out, so a retry can wait for the same download.
  loader.options.totalTimeoutMs = std::max(20, 2 * FireBaseManager::GetTimeOutDownload()) * 1000;
  if (auto catalogue = ImageLinkManager::Instance())
    loader.failureTexture = catalogue->failedToLoadImage;
  loader.Load(ExtensionMethods::ToLink1280x1280(link), preview);
  while (!loader.succeeded()) {
    if (loader.state() == engine::ImageLoader::State::Failed) {
      ended(false);
      co_return;
    }
    co_await engine::NextFrame();
  }
  if (auto pass = PassInformation::Instance()) pass->SetImgPreview();
  co_await engine::WaitForSeconds(0.1);
  ended(true);
}

PictureSceneLoad DifficultyPanelSceneLoad(engine::Ref<DifficultSelectionUI> panel,
                                          std::function<bool()> downloadFailed,
                                          std::function<void()> releaseLock) {
  PictureSceneLoad load;
  // A panel that has gone yields no picture, so the wait simply runs on to its time-out.
  load.picture = [panel]() -> engine::TexturePtr {
    return panel ? panel->GetImagePreview() : nullptr;
  };
  load.downloadFailed = std::move(downloadFailed);
  if (auto catalogue = ImageLinkManager::Instance())
    load.failurePicture = catalogue->failedToLoadImage;
  load.timeOutSeconds = FireBaseManager::GetTimeOutDownload();
  load.releaseLock = std::move(releaseLock);
  load.handOver = [] {
    if (auto pass = PassInformation::Instance()) pass->SetImgPreview();
  };
  return load;
}
