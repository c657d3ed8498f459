/*
 * Leads a saved puzzle either back to the game scene or on to the difficulty panel. ContinueButton
 * has the menu download the picture and starts one routine that waits for it; NewGameButton marks
 * the pass as a new game instead. Both the preview and that wait read the picture from the
 * difficulty panel, reached through the menu.
 */
#include "menu/continue_panel.h"

#include "board/pass_information.h"
#include "data/image_link_manager.h"
#include "menu/difficult_selection_ui.h"
#include "menu/main_menu_ui.h"
#include "menu/picture_scene_load.h"
#include "platform/ui/raw_image.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

void ContinuePanel::Update() {
  auto menu = MainMenuUI::Instance();
  if (!preview || !menu) return;
  if (auto panel = menu->GetDifficultSelectionManager())
    preview->texture = panel->GetImagePreview();
}

void ContinuePanel::ContinueButton() {
  FireBaseManager::LogClickStartButton();
  if (FireBaseManager::GetShowFullAdEnableStartGame())
    if (auto ads = AdManager::Instance()) ads->ShowInterstitial("continue_game");
  auto menu = MainMenuUI::Instance();
  if (!menu) return;
  menu->DownloadTexture();
  // One wait: two would each load the game scene.
  if (!waiting_.running()) waiting_ = StartRoutine(LoadYourAsyncScene("Gameplay"));
}

void ContinuePanel::NewGameButton() {
  auto menu = MainMenuUI::Instance();
  if (menu) menu->OpenClosePuzzleDifficultSelection();
  if (auto pass = PassInformation::Instance()) pass->isNewGame = true;
  if (menu)
    if (auto panel = menu->GetDifficultSelectionManager()) panel->SetIsRotatingMode();
}

void ContinuePanel::OpenContinuePanelFinished() {
  if (continueButton) continueButton->SetActive(false);
}

// Not a coroutine itself: the body runs at the call, fills in the hooks and returns the routine
// that LoadSceneWithPicture makes. The failure picture is therefore read at once, while the hooks
// look things up when they are called.
engine::Routine ContinuePanel::LoadYourAsyncScene(std::string _sceneName) {
  PictureSceneLoad load;
  engine::Ref<MainMenuUI> menu = MainMenuUI::Instance();
  // Copies the menu reference, because the local one ends when this function returns.
  load.picture = [menu]() -> engine::TexturePtr {
    if (!menu) return nullptr;
    auto panel = menu->GetDifficultSelectionManager();
    return panel ? panel->GetImagePreview() : nullptr;
  };
  load.downloadFailed = [menu] { return menu && menu->PreviewDownloadFailed(); };
  if (auto catalogue = ImageLinkManager::Instance())
    load.failurePicture = catalogue->failedToLoadImage;
  load.handOver = [] {
    if (auto pass = PassInformation::Instance()) pass->SetImgPreview();
  };
  return LoadSceneWithPicture(std::move(_sceneName), std::move(load));
}
