#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

// The way from a chosen picture to the game scene, shared by the menu's start and continue
// buttons and, later, the game scene's new-game view: each brings its own preview, lock and
// download, and this routine waits for the full-size picture and loads the scene, or gives up
// with a toast.

// The catalogue's full-size pictures are exactly this wide; any other width is still the
// thumbnail (or nothing).
inline constexpr int kFullSizePictureWidth = 1280;
inline constexpr const char* kFailedToLoadToast = "Failed to load. Retry";
inline constexpr const char* kNoInternetToast = "No internet connection!";

bool IsFullSizePicture(const engine::TexturePtr& picture);

// Whether the asset server answers, without waiting: its latest answer (a stale one starts a
// fresh probe for next time), reachable before any probe has answered.
bool NetworkReachableNow();

struct PictureSceneLoad {
  // What the preview shows now.
  std::function<engine::TexturePtr()> picture;
  // Whether the preview's download ended without its picture; none: it never gives up.
  std::function<bool()> downloadFailed;
  // The catalogue's failure picture: never handed over as a board.
  engine::TexturePtr failurePicture;
  // Game seconds to wait for the picture, testing the network every frame meanwhile; none
  // waits as long as it takes (and asks the network only once the download has failed).
  std::optional<double> timeOutSeconds;
  // Gives the start button back after a give-up; none when the caller holds no lock.
  std::function<void()> releaseLock;
  // Just before the scene loads: the picture handed over.
  std::function<void()> handOver;
};

// Once per frame: the full-size picture in the preview loads `sceneName` (and waits for the
// load). Otherwise, with a time-out: its end releases the lock and toasts "Failed to load.
// Retry"; no network toasts "No internet connection!" and releases it; the download keeps
// running either way. A download that failed, or a full-size preview that is the failure
// picture, give up the same way instead of waiting.
engine::Routine LoadSceneWithPicture(std::string sceneName, PictureSceneLoad load);

class DifficultSelectionUI;
namespace engine {
class RawImage;
}

// The full-size picture of the catalogue link `link` into `preview`, through a loader of this
// download's own (one stopped for a newer choice drops its picture with it instead of landing
// over the newer one), the failure picture shown if it fails. `ended(true)` once it shows, the
// hand-off has taken it and a tenth of a game second has passed; `ended(false)` at once when it
// fails.
engine::Routine LoadFullSizePreview(engine::Ref<engine::RawImage> preview, std::string link,
                                    std::function<void(bool shown)> ended);

// The scene load of a difficulty panel's start: its preview's picture, the catalogue's failure
// picture, the remote time-out, and the hand-off taking the picture just before the load.
PictureSceneLoad DifficultyPanelSceneLoad(engine::Ref<DifficultSelectionUI> panel,
                                          std::function<bool()> downloadFailed,
                                          std::function<void()> releaseLock);
