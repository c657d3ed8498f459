#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/singleton.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace engine {
class Image;
class Text;
class SpriteRenderer;
}  // namespace engine

class PuzzleGenerator;
class PlayerController;
class CameraControl;

// The game scene's hub: other game-scene code reaches the board builder, the tray controller
// and the camera through it, and reads its shared flags every frame.
class GameManager : public engine::Component {
 public:
  static engine::Ref<GameManager> Instance() { return Registry::Instance(); }

  // Scene references, wired with the scene.
  engine::MaterialPtr puzzleMat;
  engine::Ref<engine::Image> lockIconButton, arrowImage, previewButtonImage, backgroundButtonImage;
  engine::SpritePtr imageLock, imageUnlock, previewButtonOn, previewButtonOff;
  engine::SpritePtr backgroundButtonOn, backgroundButtonOff;
  engine::Ref<engine::Transform> showPreviewPos;
  engine::Ref<engine::Transform> extensionTransform;
  engine::Ref<engine::SpriteRenderer> previewImage;     // the whole picture over the board
  engine::Ref<engine::SpriteRenderer> backgroundImage;  // behind the board
  engine::Ref<PuzzleGenerator> puzzleManager;
  engine::Ref<engine::GameObject> puzzleComplete;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> coinTextWin;
  engine::Ref<engine::GameObject> backgroundScroll;
  engine::Ref<engine::GameObject> puzzleScroll;
  std::vector<engine::SpritePtr> backgroundArray;
  engine::Ref<engine::GameObject> coinIcon, textCoinAmount, watchIcon;
  engine::Ref<engine::GameObject> settingPanel, coinBankPanel;
  engine::SpritePtr musicOn, musicOff;
  engine::Ref<engine::Image> musicButtonImg;  // shows the sound-effect switch
  engine::SpritePtr soundOn, soundOff;
  engine::Ref<engine::Image> soundButtonImg;  // shows the music switch
  engine::Ref<engine::GameObject> newGameScrollView;
  engine::Ref<engine::GameObject> victoryObject;
  engine::Ref<engine::GameObject> rateAppPanel;
  engine::Ref<engine::Image> coinWinImage;
  engine::Ref<engine::Text> textCountWinImage;
  engine::Ref<engine::GameObject> confirmGoToMenuPanel;
  engine::Ref<PlayerController> playerController;
  engine::Ref<CameraControl> cameraControl;

  int totalScore = 0;    // pieces of the board
  int currentScore = 0;  // pieces that have reached home
  bool isOpenExtension = false;
  bool isShowingPreview = false;
  bool isBackgroundScrollOn = false;
  bool isRunningExtensionCour = false;
  bool isSettingOpen = false;  // a modal panel is open
  engine::Vector3 defaultCameraPos{0, 0, 0};
  float defaultOrthographicSize = 5;
  bool isVictoryRunning = false;
  int hintCost = 0;

  // Coins paid for the last piece, before the remote multiplier; 0 for a board outside the table.
  static int BaseReward(int totalPieces, bool rotationMode);
  // `balance` + `change`, held within the int range: the stored balance never wraps round.
  static int AddCoins(int balance, int64_t change);

  void Awake() override;
  void Start() override { OnInit(); }
  // Shows a banner that has loaded (the dock stands on it by itself).
  void Update() override;
  void OnApplicationPause(bool paused) override;

  void OnInit();
  engine::Ref<PuzzleGenerator> GetPuzzleManager() const { return puzzleManager; }
  engine::Ref<PlayerController> GetPlayerController() const { return playerController; }
  void StartCoroutineWinGame();
  engine::Routine WinGameCour();
  // Back to the menu (bound to the home control).
  void BackToHome();

  // The coin balance (stored "coin") and the hint button's look: below the hint's price it shows
  // the watch-an-advert icon, else the price with a coin. A balance that would pass the int
  // range stays at its end.
  void InitCoinText();
  void IncreaseCoin(int number);
  void DecreaseCoin(int number);

  // The toolbar and its panels (game_manager_toolbar.cpp), bound to the scene's controls.
  // 0 home (nothing), 1 lock, 2 background picker, 3 hint, 4 preview, 5 the confirmation before
  // going home, 6 the sliding extension; only while exactly one touch is on the screen (the mouse
  // is one), so two fingers press nothing here.
  void InGameButton(int _index);
  void LockMoveScreen();
  void OpenCloseBackGroundScroll();
  // Shows and stores background `index` (one of backgroundArray); the picker stays open.
  void ChangeBackGroundButton(int index);
  // Fades the whole picture in or out over the board; refused while a fade runs.
  void ShowPreviewImage();
  // Slides the extension left (open) or right (closed) by its own width, 25 units a frame;
  // refused while it slides.
  void OpenCloseExtension();
  engine::Routine OpenExtensionCour();
  engine::Routine CloseExtensionCour();
  void MoveInButton();
  // The modal panels: each writes its own new visibility into isSettingOpen.
  void OpenCoinBankButton();
  void SettingButton();
  // Crossed names: MusicButton switches the sound effects, SoundEffectButton the music.
  void MusicButton();
  void SoundEffectButton();
  void PolicyButton();
  void RateAppButton();
  void SetIsOpenningSetting(bool _isOpenSetting) { isSettingOpen = _isOpenSetting; }
  bool GetIsOpenExtension() const { return isOpenExtension; }
  bool GetIsOpenBackGroundScroll() const { return isBackgroundScrollOn; }
  bool GetIsShowingPreviewImage() const { return isShowingPreview; }

  // Interface effects (game_manager_effects.cpp): fades of 0.1 alpha a frame, a shrink, the
  // notification pop-up and the coin flight. Each starter returns at once; the effect runs on.
  // Careful: the routine-returning ones use this manager's members; start them on it only.
  engine::Ref<engine::Image> popUpNotification;
  engine::Ref<engine::Text> textNotification;
  engine::RoutineHandle notiCour;
  std::vector<engine::Ref<engine::GameObject>> coinFlyingContainer;
  engine::Ref<engine::Transform> coinDestination;
  float speedEffect = 0.25f;  // world units per frame
  bool isRunningPreviewEffect = false;

  void FadeIn(engine::Ref<engine::Image> _image, float maxValue);
  engine::Routine FadeInCour(engine::Ref<engine::Image> _image, float maxValue);
  // A rich text label (Text::richText) turns white as it fades; a plain one keeps its colour.
  void FadeIn(engine::Ref<engine::Text> _image);
  engine::Routine FadeInCour(engine::Ref<engine::Text> _image);
  void FadeInSprite(engine::Ref<engine::SpriteRenderer> _sprite);
  engine::Routine FadeInSpriteCour(engine::Ref<engine::SpriteRenderer> _sprite);
  void FadeOut(engine::Ref<engine::Image> _image);
  engine::Routine FadeOutCour(engine::Ref<engine::Image> _image);
  void FadeOut(engine::Ref<engine::Text> _image);
  engine::Routine FadeOutCour(engine::Ref<engine::Text> _image);
  void FadeOutSprite(engine::Ref<engine::SpriteRenderer> _sprite);
  engine::Routine FadeOutCourSprite(engine::Ref<engine::SpriteRenderer> _sprite);
  void ShrinkObject(engine::Ref<engine::GameObject> _obj);
  engine::Routine ShrinkObjectCour(engine::Ref<engine::GameObject> _obj);
  void PopUpNotification(const std::string& text);
  engine::Routine PopUpNotificationCour();
  void CoinEffect(engine::Ref<engine::Transform> originPos, std::function<void()> callBack);
  engine::Routine MoveAllCoinToDestination(engine::Ref<engine::Transform> originPos,
                                           std::function<void()> callBack);
  engine::Routine MoveCoinToDestination(engine::Ref<engine::GameObject> _coin,
                                        engine::Ref<engine::Transform> originPos,
                                        std::function<void()> callBack);
  void SetActiveFalseAllCoin();

  void SetTotalScore();
  // Counts one placed piece; the last one pays the reward and starts the victory.
  void IncreaseCurrentScore();
  int GetCurrentScore() const { return currentScore; }
  int GetTotalScore() const { return totalScore; }
  void OnDestroy() override;

 private:
  using Registry = engine::Singleton<GameManager>;
  void ApplyHintButtonRule(int balance);
  void ShowPreviewFade(bool shown);
  // Plays the pop-up sound and shows the panel if hidden, hides it if shown; isSettingOpen
  // follows it.
  void TogglePanel(const engine::Ref<engine::GameObject>& panel);
  engine::Routine SlideExtension(float dx);
  // The preview's running fade: the victory's own fade-in replaces it, or the two would cancel
  // out and the victory would wait for a picture that never shows.
  engine::RoutineHandle previewFade_;
};
