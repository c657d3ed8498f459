#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/singleton.h"
#include "platform/render/texture.h"
#include "services/admob.h"

namespace engine {
class Animator;
class CanvasGroup;
class GameObject;
class Graphic;
class Image;
class ImageLoader;
class RawImage;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class DifficultSelectionUI;
class ScrollPuzzle;
class ProfileScroll;
class DailyPuzzle;

// The controller of the menu scene: the four pages of the bottom bar, the feature cards, the
// categories page, the coin balance, the coin bank and the free-coin present, the settings panel
// and the rate prompt (main_menu_ui.cpp), and the way from a chosen picture to the game scene
// (main_menu_start.cpp). One per load of the menu scene; the newest registers as Instance.
class MainMenuUI : public engine::Component, public Admob::IAdInterface {
 public:
  // The feature cards, indexing mainScrollViewImage.
  enum class MainScrollButton : int { DAILY_PUZZLE = 0, EDITOR_CHOICE = 1, MYSTERY_PUZZLE = 2 };

  static engine::Ref<MainMenuUI> Instance() { return Registry::Instance(); }

  // Scene references, wired by the scene builder.
  engine::Ref<engine::GameObject> difficultSelectionPanel, continueProgressPanel, coinBankPanel,
      freecoinPanel, categoriesPanel, dailyPanel, mainMenuPanel, profilePanel, categoriesContent,
      settingPanel;
  engine::Ref<engine::RectTransform> subTitle;
  engine::Ref<DifficultSelectionUI> difficultSelectionScript;
  std::vector<engine::Ref<engine::RawImage>> mainScrollViewImage;
  engine::Ref<engine::Text> coinText;
  std::vector<engine::Ref<engine::Image>> mainButtonImage;
  engine::SpritePtr activeButton, deactiveButton;
  std::vector<engine::Ref<engine::RectTransform>> categoriesImage;
  engine::Ref<engine::Text> subTitleText;
  engine::Ref<engine::GameObject> subTitleObject, backToMainCategoriesButton, subCategoriesScroll,
      mainCategoriesScroll;
  engine::SpritePtr presentUnOpenSprite, presentOpenSprite;
  engine::Ref<engine::Image> presentImage;
  engine::Ref<engine::Text> watchButtonTxt, freeCoinText, coinAmountReceiveText, textAfterAds1,
      textAfterAds2;
  engine::Ref<engine::Image> freeCoinImage;
  engine::Ref<ScrollPuzzle> mainScrollPuzzle;
  engine::Ref<ProfileScroll> profileScroll;
  engine::Ref<engine::GameObject> currentPanelOpen;
  engine::Ref<engine::Image> currentButtonImage;
  int currentButtonIndex = -1;
  int coinReward = 4;
  bool isWatchVideoSuccess = false;
  bool isLoadingNewTextureDone = false;
  engine::Ref<engine::RawImage> editorChoiceImg, todayChoiceImg;
  bool isLoadingDoneEditor = false, isLoadingDoneToday = false;
  engine::Ref<DailyPuzzle> dailyPuzzleScript;
  engine::Ref<engine::GameObject> loadingProgress, startImage;
  bool isReward = false;
  bool isLoadingTexture = false;
  bool isClaim = false;
  engine::SpritePtr musicOn, musicOff;
  engine::Ref<engine::Image> musicButtonImg;
  engine::SpritePtr soundOn, soundOff;
  engine::Ref<engine::Image> soundButtonImg;
  engine::Ref<engine::Animator> presentAnimator;
  engine::Ref<engine::GameObject> rateAppPanel, mainCoinPrefab;
  std::vector<engine::Ref<engine::GameObject>> coinFlyingContainer;
  engine::Ref<engine::Transform> coinDestination;
  engine::RoutineHandle queueDownload;
  std::string contentLinkOne, contentLinkTwo;
  float speedEffect = 40.0f;

  // The link each feature card hands over, by MainScrollButton: the catalogue's form of the
  // card's picture (the key its gallery tile saves under), so a puzzle started from a card goes
  // on from its tile another day.
  std::string todayHandOffLink, editorHandOffLink;
  // Gallery hook, wired with the main gallery: restarts it from the top (its ClearQueue()).
  std::function<void()> onClearMainGallery;

  // Scene look: the bottom bar's icons and labels by page (the open page's in the accent
  // colour), the cards' loading spinners, the home page's parts that follow the cards' height,
  // the category buttons' cover pictures, and the difficulty panel's controls, which take no
  // touches while the game scene is prepared.
  std::vector<engine::Ref<engine::Graphic>> mainButtonIcon, mainButtonLabel;
  std::vector<engine::Ref<engine::GameObject>> cardLoading;
  engine::Ref<engine::RectTransform> featureCards, featureDots, mainGallery;
  std::vector<engine::Ref<engine::RawImage>> categoryCovers;
  engine::Ref<engine::CanvasGroup> difficultyControls;

  void Awake() override;
  void OnDestroy() override;
  // OnInit, ScaleCategoriesChild, OnInitMainImage, then the rate prompt rule.
  void Start() override;
  // Follows a resized screen; keeps the cards' spinners and the panels' locks in view.
  void Update() override;

  // --- the shell (main_menu_ui.cpp) ---
  void OnInit();
  void ScaleCategoriesChild();
  void OnInitMainImage();
  bool IsNewDay() const;
  engine::Routine DownloadTexture(engine::Ref<engine::RawImage> img, std::string link,
                                  std::function<void()> action);
  void MainButton(int index);
  void MainScrollViewButton(int index);
  void CategoriesButton(const std::string& _categoryName);
  void CloseSubCategories();
  void CoinBankButton();
  void FreeCoinButton();
  void WatchFreeCoinButton();
  void onRewardedVideo() override;
  void onAdClosed() override;
  void RewardVideoSuccess();
  void CloseFreeCoinAfterReceiving();
  void IncreasePlayerCoin(int amount);
  void CoinEffect(engine::Ref<engine::Transform> originPos, std::function<void()> callBack);
  engine::Routine MoveAllCoinToDestination(engine::Ref<engine::Transform> originPos,
                                           std::function<void()> callBack);
  engine::Routine MoveCoinToDestination(engine::Ref<engine::GameObject> coin,
                                        engine::Ref<engine::Transform> originPos,
                                        std::function<void()> callBack);
  void SetActiveFalseAllCoin();
  void SettingButton();
  void MusicButton();
  void SoundEffectButton();
  void PolicyButton();
  void RateAppButton();

  // --- the start flow (main_menu_start.cpp) ---
  void OpenClosePuzzleDifficultSelection();
  void OpenContinueProgress();
  void StartButton();
  // Restarts the full-size preview download.
  void DownloadTexture();
  engine::Routine LoadImageDavinci();
  engine::Routine LoadYourAsyncScene(std::string _sceneName);
  engine::Ref<DifficultSelectionUI> GetDifficultSelectionManager() const {
    return difficultSelectionScript;
  }
  bool GetIsLoadingNewTextureDone() const { return isLoadingNewTextureDone; }
  void ResetIsLoadingTexture() { isLoadingNewTextureDone = false; }
  // The last preview download ended without its picture, and none runs now.
  bool PreviewDownloadFailed() const;
  // The name of the category open on the categories page, or "" on the category buttons.
  std::string OpenCategory() const;

 private:
  using Registry = engine::Singleton<MainMenuUI>;

  void PlayPopUp() const;
  // The catalogue link of the picture of the day (day of the month - 1 of this month's list).
  std::string TodayCatalogueLink() const;
  void DrawEditorChoice();
  void ShowCard(int index);
  void ShowActivePage();
  // Sizes made for the 9:20 layout times `factor`, rows placed for the ratio `ratio`.
  void ScaleCategories(float factor, float ratio);
  void ScaleCards(float factor);
  void LayOutHomePage();
  void LoadCategoryCovers();

  engine::RoutineHandle cardDownload_[2];
  std::shared_ptr<engine::ImageLoader> coverLoader_;
  bool previewFailed_ = false;
  float appliedRatio_ = 1.0f;  // the rescale ratio the layout was made for
  int laidOutWidth_ = 0, laidOutHeight_ = 0;
};

// The choosing procedure every picker of the menu runs with its picture and link: the preview
// shows the picture, the hand-off takes the link, and the continue panel (an unfinished saved
// puzzle) or the difficulty panel opens. (main_menu_start.cpp)
void ChoosePicture(engine::RawImage& picture, const std::string& link);

// What a profile tile runs once the hand-off holds its slot (PuzzleItem's profile form): the
// picture into the preview, the slot's board size, then the difficulty panel to play a finished
// board again or the continue panel for one in progress. (main_menu_start.cpp)
void ChooseSavedPicture(engine::RawImage& picture, int rowNumber, bool finished);
