// The way from a chosen picture to the game scene: the choosing procedure, the two panels, the
// full-size preview download and the start button.
#include <algorithm>
#include <string>

#include "board/game_config.h"
#include "board/pass_information.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "menu/difficult_selection_ui.h"
#include "menu/main_menu_ui.h"
#include "menu/picture_scene_load.h"
#include "platform/services/analytics_client.h"
#include "platform/ui/raw_image.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

namespace {

// The first saved slot of exactly this link, or -1.
int SavedSlotOf(const std::string& link) {
  // The key at k belongs to the slot at k. A key beyond the last slot counts as unsaved, so any
  // result but -1 is a valid index for Slot.
  auto data = DataManager::Instance();
  if (!data) return -1;
  const auto& keys = data->imageLinkKeys;
  auto it = std::find(keys.begin(), keys.end(), link);
  if (it == keys.end()) return -1;
  const int k = static_cast<int>(it - keys.begin());
  return k < static_cast<int>(data->saveFile.saveSlotList.size()) ? k : -1;
}

// Checks neither the manager nor the index: call it only with a result of SavedSlotOf that is not
// -1. The reference points into the save list itself, so do not hold it across a change of that
// list.
const SaveSlot& Slot(int k) { return DataManager::Instance()->saveFile.saveSlotList[k]; }

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

}  // namespace

void ChoosePicture(engine::RawImage& picture, const std::string& link) {
  auto menu = MainMenuUI::Instance();
  auto pass = PassInformation::Instance();
  if (!menu || !pass) return;
  if (auto panel = menu->GetDifficultSelectionManager()) panel->ChangeImagePreview(picture);
  pass->contentLink = link;
  const int k = SavedSlotOf(link);
  // The procedure opens its panel: a second choice in the same frame leaves it open.
  if (k < 0) {
    // For an unsaved picture isLoad and slotNumber are not written here; closing either panel is
    // what resets them.
    if (!Shown(menu->difficultSelectionPanel)) menu->OpenClosePuzzleDifficultSelection();
    return;
  }
  const SaveSlot& slot = Slot(k);
  pass->isLoad = true;
  pass->slotNumber = k;
  pass->SetRowNumber(slot.rowNumber);
  pass->isRotatingGameMode = slot.isRotating;
  // A board at 100 percent leads to the difficulty panel for a new game, with its slot still noted
  // in slotNumber. At 99 or less the continue panel opens instead.
  if (slot.percentFinish == 100) {
    pass->isIncompletedMode = false;
    pass->isNewGame = true;
    if (!Shown(menu->difficultSelectionPanel)) menu->OpenClosePuzzleDifficultSelection();
  } else {
    pass->isIncompletedMode = true;
    if (!Shown(menu->continueProgressPanel)) menu->OpenContinueProgress();
  }
}

// Hands over only the preview and the row count. Unlike ChoosePicture it does not touch
// contentLink, isLoad or slotNumber.
void ChooseSavedPicture(engine::RawImage& picture, int rowNumber, bool finished) {
  auto menu = MainMenuUI::Instance();
  auto pass = PassInformation::Instance();
  if (!menu || !pass) return;
  if (auto panel = menu->GetDifficultSelectionManager()) panel->ChangeImagePreview(picture);
  // After the preview: the hand-off takes the preview's picture with the rows.
  pass->SetRowNumber(rowNumber);
  if (finished) {
    if (!Shown(menu->difficultSelectionPanel)) menu->OpenClosePuzzleDifficultSelection();
  } else if (!Shown(menu->continueProgressPanel)) {
    menu->OpenContinueProgress();
  }
}

void MainMenuUI::OpenClosePuzzleDifficultSelection() {
  // Closing resets the slot and the game mode, which must not happen while the scene that uses
  // them is being loaded.
  if (isLoadingTexture) return;
  PlayPopUp();
  if (!difficultSelectionPanel) return;
  // Opening ends here and leaves the choice in PassInformation as it was; everything below is the
  // closing half.
  if (!difficultSelectionPanel->activeSelf()) {
    difficultSelectionPanel->SetActive(true);
    return;
  }
  difficultSelectionPanel->SetActive(false);
  auto pass = PassInformation::Instance();
  if (pass) {
    pass->isNewGame = false;
    pass->isLoad = false;
    pass->slotNumber = -1;
  }
  // The flag spoke for the picture just given up and must not count for the next one.
  isLoadingNewTextureDone = false;
  // Closed over the continue panel: the saved picture is to be resumed again.
  if (pass && Shown(continueProgressPanel)) {
    // contentLink survives the closing, so the slot can be found again and the reset just made is
    // undone for the panel underneath.
    const int k = SavedSlotOf(pass->contentLink);
    if (k >= 0) {
      pass->isLoad = true;
      pass->slotNumber = k;
      pass->SetRowNumber(Slot(k).rowNumber);
      pass->isRotatingGameMode = Slot(k).isRotating;
    }
  }
}

void MainMenuUI::OpenContinueProgress() {
  PlayPopUp();
  if (!continueProgressPanel) return;
  // Only closing clears the slot. The opening call comes right after ChoosePicture has set it, so
  // it must return before that.
  if (!continueProgressPanel->activeSelf()) {
    continueProgressPanel->SetActive(true);
    return;
  }
  continueProgressPanel->SetActive(false);
  if (auto pass = PassInformation::Instance()) {
    pass->isLoad = false;
    pass->slotNumber = -1;
  }
  isLoadingNewTextureDone = false;
}

void MainMenuUI::StartButton() {
  // Ignores further taps until the load's callback in LoadYourAsyncScene clears the flag.
  if (isLoadingTexture) return;
  auto pass = PassInformation::Instance();
  // GetRowNumber also stores the slider's step in piecesMode. Without a panel the event reports 0
  // x 0.
  const int rows = difficultSelectionScript ? difficultSelectionScript->GetRowNumber() : 0;
  engine::AnalyticsClient::Default().LogEvent(GameConfig::FB_LEVEL_PIECES, "map_size",
                                              std::to_string(rows) + " x " + std::to_string(rows));
  FireBaseManager::LogEventGameMode(pass && pass->isRotatingGameMode ? "rotate_mode"
                                                                     : "normal_mode");
  FireBaseManager::LogClickStartButton();
  if (pass) pass->SetRowNumberImage();
  if (FireBaseManager::GetShowFullAdEnableStartGame())
    if (auto ads = AdManager::Instance()) ads->ShowInterstitial("start_game");
  // While this is set, Update keeps the difficulty controls disabled and the panel cannot be
  // closed.
  isLoadingTexture = true;
  if (loadingProgress) loadingProgress->SetActive(true);
  if (startImage) startImage->SetActive(false);
  // A download under way is left to finish. One that has ended is started again, which gives a
  // failed preview another try.
  if (!queueDownload.running()) DownloadTexture();
  StartRoutine(LoadYourAsyncScene("Gameplay"));
}

void MainMenuUI::DownloadTexture() {
  // The former download is stopped first, so that its picture cannot arrive in the preview after a
  // newer choice.
  if (queueDownload.running()) StopRoutine(queueDownload);
  queueDownload = StartRoutine(LoadImageDavinci());
}

bool MainMenuUI::PreviewDownloadFailed() const {
  // The running check keeps a failure from being reported while a new attempt is under way.
  return previewFailed_ && !queueDownload.running();
}

engine::Routine MainMenuUI::LoadImageDavinci() {
  // Both flags are cleared at the start, so that they describe this download and not the one
  // before.
  isLoadingNewTextureDone = false;
  previewFailed_ = false;
  auto pass = PassInformation::Instance();
  engine::Ref<engine::RawImage> preview =
      difficultSelectionScript ? difficultSelectionScript->imagePreview : nullptr;
  if (!pass || !preview) {
    previewFailed_ = true;
    co_return;
  }
  // The callback sets one of the two flags and empties the handle at once. The download therefore
  // counts as ended for PreviewDownloadFailed and StartButton, even though this routine may still
  // have a frame to go.
  co_await LoadFullSizePreview(preview, pass->contentLink, [this](bool shown) {
    (shown ? isLoadingNewTextureDone : previewFailed_) = true;
    queueDownload = {};
  });
  if (isLoadingNewTextureDone) co_await engine::NextFrame();
}

engine::Routine MainMenuUI::LoadYourAsyncScene(std::string _sceneName) {
  return LoadSceneWithPicture(std::move(_sceneName), DifficultyPanelSceneLoad(
                                                         difficultSelectionScript,
                                                         [this] { return PreviewDownloadFailed(); },
                                                         [this] {
                                                           // Puts back what StartButton switched, so that the
                                                           // button shows and can be pressed again.
                                                           isLoadingTexture = false;
                                                           if (loadingProgress)
                                                             loadingProgress->SetActive(false);
                                                           if (startImage)
                                                             startImage->SetActive(true);
                                                         }));
}
