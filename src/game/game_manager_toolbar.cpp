// The toolbar over the board and the panels it opens: the handlers the scene binds to its
// controls, and the flags by which open panels and running effects hold each other and the board.
#include "board/game_config.h"
#include "board/puzzle_generator.h"
#include "controls/camera_control.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/music_manager.h"
#include "game/rate_us.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "services/fire_base_manager.h"
#include "services/store_settings.h"

using engine::Vector3;
using IngameButton = GameConfig::IngameButton;

namespace {

constexpr int kConfirmGoToMenu = 5;
constexpr int kExtension = 6;
constexpr float kExtensionStep = 25.0f;  // canvas units a frame

// A missing image or sprite leaves the button's old look in place; the callers have already
// changed their state by then and do not undo it. With nativeSize the image also takes the new
// sprite's own size, for icons whose two sprites may differ in size.
void Show(const engine::Ref<engine::Image>& image, const engine::SpritePtr& sprite,
          bool nativeSize) {
  if (!image || !sprite) return;
  image->sprite = sprite;
  if (nativeSize) image->SetNativeSize();
}

void PlayPopUp() {
  if (auto mm = MusicManager::Instance()) mm->PlayNewSoundEffect(SoundEffect::POP_UP);
}

}  // namespace

void GameManager::InGameButton(int _index) {
  if (engine::Input::touchCount() != 1) return;
  switch (_index) {
    case static_cast<int>(IngameButton::LOCK):
      LockMoveScreen();
      break;
    case static_cast<int>(IngameButton::CHANGE_BACKGROUND):
      OpenCloseBackGroundScroll();
      break;
    case static_cast<int>(IngameButton::HINT):
      if (playerController) playerController->HintSkill();
      // Whatever the hint did: placed a piece, asked for a video, or found nothing to place.
      PopUpNotification("Using Hint");
      break;
    case static_cast<int>(IngameButton::PREVIEW):
      ShowPreviewImage();
      break;
    case kConfirmGoToMenu:
      if (confirmGoToMenuPanel) {
        // The new state comes from the panel itself, not from isSettingOpen, which the other modal
        // panels write too.
        const bool open = !confirmGoToMenuPanel->activeSelf();
        confirmGoToMenuPanel->SetActive(open);
        isSettingOpen = open;
      }
      break;
    case kExtension:
      OpenCloseExtension();
      break;
    default:  // HOME and anything else
      break;
  }
}

void GameManager::LockMoveScreen() {
  // The lock itself lives in the camera control. Without one, nothing changes, so the icon and the
  // notification never announce a lock that is not there.
  if (!cameraControl) return;
  if (cameraControl->isLockMoveScreen) {
    cameraControl->isLockMoveScreen = false;
    Show(lockIconButton, imageUnlock, false);
    PopUpNotification("Unlock Screen");
  } else {
    cameraControl->isLockMoveScreen = true;
    Show(lockIconButton, imageLock, false);
    PopUpNotification("Lock Screen");
  }
}

void GameManager::OpenCloseBackGroundScroll() {
  // The picker and the tray take turns: opening one hides the other. The flag changes even if
  // either object is absent, and GameScene::CameraBlocked reads it to hold the camera still.
  const bool open = !isBackgroundScrollOn;
  if (backgroundScroll) backgroundScroll->SetActive(open);
  if (puzzleScroll) puzzleScroll->SetActive(!open);
  isBackgroundScrollOn = open;
  Show(backgroundButtonImage, open ? backgroundButtonOn : backgroundButtonOff, false);
  if (open) PopUpNotification("Change Background");
}

void GameManager::ChangeBackGroundButton(int index) {
  // Only the picker's own entries: the stored index must always name a background.
  if (index < 0 || index >= static_cast<int>(backgroundArray.size())) return;
  engine::PlayerPrefs::SetInt(GameConfig::PREF_BACKGROUND, index);
  if (backgroundImage) backgroundImage->sprite = backgroundArray[index];
  FireBaseManager::LogBackGroundColor(index);
}

void GameManager::ShowPreviewImage() {
  if (isRunningPreviewEffect) return;
  // Raised before the fade starts, because the fade's routine is what lowers it at its end. Raised
  // afterwards, it could outlive a fade that had nothing to do and refuse every later press.
  isRunningPreviewEffect = true;
  ShowPreviewFade(!isShowingPreview);
  // ShowPreviewFade has already flipped the flag, so this announces the picture only when it is
  // coming up, not when it goes.
  if (isShowingPreview) PopUpNotification("Show Preview Image");
}

void GameManager::ShowPreviewFade(bool shown) {
  isShowingPreview = shown;
  Show(previewButtonImage, shown ? previewButtonOn : previewButtonOff, true);
  previewFade_ =
      StartRoutine(shown ? FadeInSpriteCour(previewImage) : FadeOutCourSprite(previewImage));
}

void GameManager::OpenCloseExtension() {
  // A refused press must leave before anything below runs: the flag flips and the arrow turns half
  // round once per accepted press, and that is what keeps both in step with the slide.
  if (isRunningExtensionCour) return;
  if (isOpenExtension) {
    isOpenExtension = false;
    StartRoutine(CloseExtensionCour());
  } else {
    isOpenExtension = true;
    StartRoutine(OpenExtensionCour());
  }
  if (arrowImage) arrowImage->transform()->Rotate(Vector3(0, 180, 0), engine::Space::Self);
}

engine::Routine GameManager::OpenExtensionCour() { return SlideExtension(-1.0f); }

engine::Routine GameManager::CloseExtensionCour() { return SlideExtension(1.0f); }

// The target is measured once, from where the toolbar stands at the start: 300 units wide and
// opening from x = 100, it heads for -200 and takes 12 frames of 25. A slide begun halfway through
// another would measure from the wrong place and leave the toolbar displaced, hence the guard in
// OpenCloseExtension.
engine::Routine GameManager::SlideExtension(float direction) {
  engine::Ref<engine::Transform> node = extensionTransform;
  // The cast also gives null for a null node. The raw pointer is used only before the first wait;
  // after that the loop tests the Ref, since the node may be destroyed between frames.
  auto* rect = dynamic_cast<engine::RectTransform*>(node.get());
  if (!rect) co_return;
  const Vector3 from = node->localPosition();
  const Vector3 target(from.x + direction * rect->rect().width, from.y, from.z);
  // Raised only after the early exit above, because nothing but the end of the loop lowers it.
  isRunningExtensionCour = true;
  // A toolbar destroyed mid-slide ends the slide, and a later press is not refused for it.
  while (node && !engine::Approximately(node->localPosition(), target)) {
    node->SetLocalPosition(engine::MoveTowards(node->localPosition(), target, kExtensionStep));
    co_await engine::NextFrame();
  }
  isRunningExtensionCour = false;
}

void GameManager::MoveInButton() {
  if (puzzleManager) puzzleManager->MoveInPuzzle();
}

void GameManager::TogglePanel(const engine::Ref<engine::GameObject>& panel) {
  // Played before the panel is tested, so the press is heard even without a panel.
  PlayPopUp();
  if (!panel) return;
  const bool open = !panel->activeSelf();
  panel->SetActive(open);
  // While this is true, GameScene reports a modal panel, which keeps the camera still.
  isSettingOpen = open;
}

void GameManager::OpenCoinBankButton() { TogglePanel(coinBankPanel); }

void GameManager::SettingButton() { TogglePanel(settingPanel); }

void GameManager::MusicButton() {
  auto mm = MusicManager::Instance();
  if (!mm) return;
  mm->SetSFX(!mm->isSFXOn);
  // The icon follows the flag as read back after SetSFX, so it shows what the manager now holds.
  Show(musicButtonImg, mm->isSFXOn ? musicOn : musicOff, true);
  // Heard only when the effects have just come on.
  mm->PlayNewSoundEffect(SoundEffect::POP_UP);
}

void GameManager::SoundEffectButton() {
  auto mm = MusicManager::Instance();
  if (!mm) return;
  mm->SetMusic(!mm->isMusicOn);
  Show(soundButtonImg, mm->isMusicOn ? soundOn : soundOff, true);
  mm->PlayNewSoundEffect(SoundEffect::POP_UP);
}

void GameManager::PolicyButton() {
  engine::Device::Current().OpenUrl(StoreSettings::PrivacyPolicy());
}

void GameManager::RateAppButton() { ToggleRatePanel(rateAppPanel); }
