#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

class DifficultSelectionUI;
namespace engine {
class CanvasGroup;
class GameObject;
class RawImage;
}  // namespace engine

// The game scene's new-game view, shown when the victory is over: four pictures of the home
// list the player has no board of, each opening the view's own difficulty panel, whose start
// loads the game scene again for the chosen picture through the menu's way to a board. Its
// first frame draws the suggestions and makes the hand-off the next board reads, so it must
// not wake before this board has read its own (it is shown only after the victory).
class NewGameScript : public engine::Component {
 public:
  static constexpr int kSuggestions = 4;
  // Only the list's first positions are drawn from.
  static constexpr int kDrawnPositions = 1100;

  std::array<engine::Ref<engine::RawImage>, kSuggestions> newGameRawImage;
  std::vector<bool> isLoadingTextureDone;
  // Fewer than four when fewer pictures are left without a board; the rest stay hidden.
  std::vector<std::string> contentLink;
  std::deque<engine::Routine> coroutineQueue;
  engine::RoutineHandle queueRunning;
  engine::RoutineHandle queueDownload;
  engine::Ref<DifficultSelectionUI> difficultSelectionScript;
  engine::Ref<engine::GameObject> difficultSelectionPanel;
  engine::Ref<engine::GameObject> loadingProgress;
  engine::Ref<engine::GameObject> startImage;
  // The suggestions' tiles, hidden past the suggestions drawn.
  std::array<engine::Ref<engine::GameObject>, kSuggestions> suggestionTiles;
  // The slider and the toggle: still while the next board is prepared.
  engine::Ref<engine::CanvasGroup> difficultyControls;
  bool isLoadingTexture = false;
  bool isLoadingProgress = false;
  // A suggestion's thumbnail that has not come in this many wall-clock seconds shows the failure
  // picture, and the queue moves on.
  double thumbnailTimeoutSeconds = 10.0;

  void Start() override;
  void Update() override;
  void OnInit();
  engine::Routine CoroutineCoordinator();
  engine::Routine LoadImageDavinci(int index, std::function<void()> action);
  void OpenNewGame(int index);
  void OpenCloseDiffcultSelection(int index);
  void DownloadTexture();
  engine::Routine LoadImageDavinci();
  void StartButton();
  engine::Routine LoadYourAsyncScene(std::string _sceneName);

  bool initialized() const { return initialized_; }

  // The draw: up to `count` different links of positions 0 to kDrawnPositions - 1 of `links`,
  // none in `saved`, each uniform over what is left (as drawing again until one fits would be,
  // without its endless loop when too few fit).
  static std::vector<std::string> DrawSuggestions(const std::vector<std::string>& links,
                                                  const std::vector<std::string>& saved, int count);

 private:
  bool PreviewDownloadFailed() const { return previewFailed_ && !queueDownload.running(); }

  bool initialized_ = false;
  bool previewFailed_ = false;
};
