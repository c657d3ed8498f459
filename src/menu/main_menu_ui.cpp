/*
 * Runs the main menu: the home cards, the four pages, the panels, the coins and the rewarded
 * advert. Start sets coins, sound buttons and layout before it asks for pictures; Update then
 * follows changes of screen size and shows what the loading flags say. The home cards are set up
 * anew whenever the home page is opened, and a card can be chosen only once its flag is set. An
 * advert's reward travels through flags from callback to callback, and a second tap on the button
 * pays it out.
 */
#include "menu/main_menu_ui.h"

#include <algorithm>
#include <cmath>

#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "data/data_manager.h"
#include "data/extension_methods.h"
#include "data/image_link_manager.h"
#include "game/music_manager.h"
#include "game/rate_us.h"
#include "menu/daily_puzzle.h"
#include "menu/difficult_selection_ui.h"
#include "menu/profile_scroll.h"
#include "platform/core/engine.h"
#include "platform/core/local_clock.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/net/image_loader.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/palette.h"
#include "services/ad_manager.h"
#include "services/common_utils.h"
#include "services/fire_base_manager.h"
#include "services/store_settings.h"

using engine::PlayerPrefs;
using engine::Vector3;

namespace {

// The listener is registered and removed under this one key; OnDestroy compares against it.
constexpr const char* kPresentListener = "freeCoinPresent";
// The editor's choice comes from main-list positions 1 to 549.
constexpr int kEditorDrawEnd = 550;
// Counted from zero, so the fifth coin carries the callback, and coinFlyingContainer needs at
// least five entries for it to run.
constexpr size_t kCallbackCoin = 4;
constexpr double kCoinSpacingSeconds = 0.07;

// Gives null for a null or a plain Transform, which ScaleRect accepts.
engine::RectTransform* Rect(const engine::Transform* t) {
  return dynamic_cast<engine::RectTransform*>(const_cast<engine::Transform*>(t));
}

void ScaleRect(engine::RectTransform* rt, float fx, float fy) {
  if (!rt) return;
  // The size is read before either axis is set, so both factors apply to the same starting
  // rectangle.
  const engine::Rect r = rt->rect();
  rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, r.width * fx);
  rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, r.height * fy);
}

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// The catalogue's own form of a full-size link, when the catalogue lists it.
std::string CatalogueFormOf(const std::string& fullSize) {
  auto catalogue = ImageLinkManager::Instance();
  if (!catalogue) return fullSize;
  // The full-size form is not turned back; each listed link is converted and compared instead, the
  // main list first. A link found in neither list is returned as it came.
  for (const ImageStruct* list : {&catalogue->mainmenuLinkAsset, &catalogue->thisMonthLinkAsset})
    for (const ImageLink& l : list->ImageLink)
      if (ExtensionMethods::ToLink1280x1280(l.link) == fullSize) return l.link;
  return fullSize;
}

}  // namespace

void MainMenuUI::Awake() { Registry::Register(*this, engine::SingletonRule::LastWins); }

void MainMenuUI::OnDestroy() {
  Registry::Unregister(*this);
  if (auto ads = AdManager::Instance(); ads && ads->AdmobHandler()) {
    Admob& admob = *ads->AdmobHandler();
    // Removes the registration only if it is still this menu's own, since another object may have
    // registered meanwhile. Left in place, it would send the advert's callbacks to a destroyed
    // menu.
    if (admob.keyListener == kPresentListener && admob.CurrentListener() == this)
      admob.unregisterAdmobListener(kPresentListener);
  }
}

void MainMenuUI::Start() {
  OnInit();
  ScaleCategoriesChild();
  OnInitMainImage();
  // The panel comes up when the count is exactly 2, has been shown at most four times before, and
  // no rating is recorded. Setting the count back to 0 makes it build up to 2 again before the
  // next showing.
  if (PlayerPrefs::GetInt(GameConfig::PREF_BACK_TO_MENU_COUNT, 0) == 2 &&
      PlayerPrefs::GetInt(GameConfig::PREF_POP_UP_SHOW, 0) <= 4 &&
      PlayerPrefs::GetInt(GameConfig::PREF_ALREADY_RATE, 0) == 0) {
    Show(rateAppPanel, !Shown(rateAppPanel));
    PlayerPrefs::SetInt(GameConfig::PREF_POP_UP_SHOW,
                        PlayerPrefs::GetInt(GameConfig::PREF_POP_UP_SHOW, 0) + 1);
    PlayerPrefs::SetInt(GameConfig::PREF_BACK_TO_MENU_COUNT, 0);
  }
  LoadCategoryCovers();
}

void MainMenuUI::Update() {
  engine::Engine& e = engine::Engine::Current();
  if (e.screenWidth() != laidOutWidth_ || e.screenHeight() != laidOutHeight_) {
    // The layout was made for the screen of the first frame: sizes follow the new ratio.
    const float ratio = CommonUltilities::GetRescaleRatio();
    // The sizes already contain appliedRatio_, so only the change is applied: going from 1.2 to
    // 1.5 is a factor of 1.25.
    const float factor = ratio / appliedRatio_;
    // Noted before the factor is tested, so that an unusable or negligible factor is not worked
    // out again in each frame.
    laidOutWidth_ = e.screenWidth();
    laidOutHeight_ = e.screenHeight();
    if (std::isfinite(factor) && factor > 0 && std::fabs(factor - 1) > 1e-4f) {
      ScaleCards(factor);
      ScaleCategories(factor, ratio);
      appliedRatio_ = ratio;
      // Comes after ScaleCards, because it takes the band's height from the cards' new size.
      LayOutHomePage();
    }
  }
  // A card without its picture shows its placeholder, not a white sheet.
  for (const auto& card : {todayChoiceImg, editorChoiceImg})
    if (card) card->color.a = card->texture ? 1.0f : 0.0f;
  // A category's cover shows as it is once it has come, its placeholder colour until then.
  for (const auto& cover : categoryCovers)
    if (cover && cover->texture) cover->color = {1, 1, 1, 1};
  // The order is that of cardLoading: today's spinner first, the editor's second. SetActive is
  // called only when a spinner's state has to change.
  const bool ready[2] = {isLoadingDoneToday, isLoadingDoneEditor};
  for (size_t i = 0; i < cardLoading.size() && i < 2; ++i)
    if (cardLoading[i] && cardLoading[i]->activeSelf() == ready[i])
      cardLoading[i]->SetActive(!ready[i]);
  if (difficultyControls) difficultyControls->interactable = !isLoadingTexture;
  // The number belongs to the opened present: it shows and hides with the coin beside it.
  if (coinAmountReceiveText && freeCoinImage)
    coinAmountReceiveText->color.a = freeCoinImage->color.a;
}

void MainMenuUI::PlayPopUp() const {
  if (auto music = MusicManager::Instance()) music->PlayNewSoundEffect(SoundEffect::POP_UP);
}

void MainMenuUI::OnInit() {
  // Tests for the key and not for a balance of 0, so that a player who has spent everything is not
  // given the 200 coins again.
  if (!PlayerPrefs::HasKey(GameConfig::PREF_COIN)) PlayerPrefs::SetInt(GameConfig::PREF_COIN, 200);
  if (coinText) coinText->text = std::to_string(PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0));
  currentPanelOpen = mainMenuPanel;
  if (!mainButtonImage.empty()) currentButtonImage = mainButtonImage[0];
  auto music = MusicManager::Instance();
  // Without a MusicManager both buttons show their off picture.
  const bool musicIsOn = music && music->isMusicOn, sfxIsOn = music && music->isSFXOn;
  if (soundButtonImg) {
    // soundButtonImg follows isMusicOn and musicButtonImg follows isSFXOn. SoundEffectButton and
    // MusicButton keep the same pairing, so a change here has to be made there too.
    soundButtonImg->sprite = musicIsOn ? soundOn : soundOff;
    soundButtonImg->SetNativeSize();
  }
  if (musicButtonImg) {
    musicButtonImg->sprite = sfxIsOn ? musicOn : musicOff;
    musicButtonImg->SetNativeSize();
  }
  engine::Engine& e = engine::Engine::Current();
  // Recorded together with appliedRatio_ so that the first Update finds nothing to rescale.
  laidOutWidth_ = e.screenWidth();
  laidOutHeight_ = e.screenHeight();
  const float ratio = CommonUltilities::GetRescaleRatio();
  ScaleCards(ratio);
  appliedRatio_ = ratio;
  LayOutHomePage();
  ShowActivePage();
}

void MainMenuUI::ScaleCards(float factor) {
  for (const auto& card : {editorChoiceImg, todayChoiceImg})
    if (card) ScaleRect(card->rectTransform(), factor, factor);
}

void MainMenuUI::LayOutHomePage() {
  // The cards' band is as tall as the cards, the dots under it, the gallery under those.
  float cardHeight = 0;
  for (const auto& card : {editorChoiceImg, todayChoiceImg})
    if (card && card->rectTransform())
      cardHeight = std::max(cardHeight, card->rectTransform()->rect().height);
  // Offsets run downwards from the top, hence the minus signs. With cards 400 tall the band starts
  // at 24, the dots are centred at 24 + 400 + 32 = 456, and the gallery starts at 24 + 400 + 64 +
  // 16 = 504.
  constexpr float kTop = 24, kDots = 64, kGap = 16;
  if (featureCards) {
    featureCards->SetAnchoredPosition({featureCards->anchoredPosition().x, -kTop});
    featureCards->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, cardHeight);
  }
  if (featureDots) featureDots->SetAnchoredPosition({0, -(kTop + cardHeight + kDots / 2)});
  if (mainGallery) mainGallery->SetOffsetMax({0, -(kTop + cardHeight + kDots + kGap)});
}

void MainMenuUI::ScaleCategoriesChild() {
  const float ratio = CommonUltilities::GetRescaleRatio();
  // The first scaling starts from unscaled sizes, so the change and the full ratio are the same
  // number. Update later passes them separately.
  ScaleCategories(ratio, ratio);
}

void MainMenuUI::ScaleCategories(float factor, float ratio) {
  engine::Transform* content = categoriesContent ? categoriesContent->transform() : nullptr;
  if (!content || content->childCount() == 0) return;
  // Read before the loop, as the fixed point from which each row's position is measured.
  const float y0 = content->GetChild(0)->localPosition().y;
  for (int i = 0; i < content->childCount(); ++i) {
    engine::Transform* child = content->GetChild(i);
    ScaleRect(Rect(child), factor, factor);
    // Two children share a row: children 4 and 5 are in row 2, two offsets below the first. The
    // offset is a fixed constant and takes the full ratio, while sizes, already scaled once, take
    // only the change.
    const int row = i / 2;
    const Vector3 p = child->localPosition();
    child->SetLocalPosition({p.x, y0 + row * -GameConfig::CATEGORIES_OFFSET_Y * ratio, 0});
    for (engine::Transform* grandChild : child->children())
      ScaleRect(Rect(grandChild), factor, factor);
  }
  for (const auto& picture : categoriesImage) {
    if (!picture) continue;
    // Makes the picture square, with its scaled width as the side: 200 by 150 at a factor of 1.2
    // becomes 240 by 240. The lower bound in the divisors prevents a division by zero for an empty
    // rectangle.
    const float side = picture->rect().width * factor;
    ScaleRect(picture.get(), side / std::max(1e-3f, picture->rect().width),
              side / std::max(1e-3f, picture->rect().height));
  }
  if (auto* rt = Rect(content)) {
    const engine::Vector2 size = rt->sizeDelta();
    rt->SetSizeDelta({2 * size.x, size.y * factor});
  }
  if (subTitle) {
    const engine::Vector2 size = subTitle->sizeDelta();
    subTitle->SetSizeDelta({size.x * factor, size.y});
  }
}

bool MainMenuUI::IsNewDay() const {
  const std::string text = PlayerPrefs::GetString(GameConfig::PREF_LAST_LOG_IN, "");
  const std::optional<engine::LocalDateTime> last = engine::ParseDateTime(text);
  // A missing or unreadable date counts as a new day, so a first start draws an editor's choice.
  if (!last) return true;
  // Only the dates are compared: 23:59 and 00:01 two minutes later are different days.
  return last->date != engine::LocalClock::Today();
}

std::string MainMenuUI::TodayCatalogueLink() const {
  // The calendar's link of today: a month list shorter than the month starts again from its
  // first day; without one, the day's picture comes from the main list.
  return DailyPuzzle::DayLink(engine::LocalClock::Today().day - 1);
}

void MainMenuUI::DrawEditorChoice() {
  auto catalogue = ImageLinkManager::Instance();
  const auto* links = catalogue ? &catalogue->mainmenuLinkAsset.ImageLink : nullptr;
  if (!links || links->empty()) {
    contentLinkOne.clear();
    editorHandOffLink.clear();
    return;
  }
  // From position 1 on, as far as the list reaches; a one-picture list has only position 0.
  const int end = std::min(kEditorDrawEnd, static_cast<int>(links->size()));
  // A list of 300 links gives an end of 300, so positions 1 to 299 can be drawn.
  const int k = end > 1 ? engine::Random::Range(1, end) : 0;
  // Two forms of the link are kept. The catalogue's form goes to ChoosePicture, which looks up
  // saved boards by exact link; the full-size form is for the download. Only the latter is stored,
  // and CatalogueFormOf recovers the former on later starts that day.
  editorHandOffLink = (*links)[k].link;
  contentLinkOne = ExtensionMethods::ToLink1280x1280(editorHandOffLink);
  PlayerPrefs::SetString(GameConfig::PREF_EDITOR_CHOICE_LINK, contentLinkOne);
}

void MainMenuUI::OnInitMainImage() {
  isLoadingDoneEditor = false;
  isLoadingDoneToday = false;
  contentLinkOne.clear();
  contentLinkTwo.clear();
  todayHandOffLink = TodayCatalogueLink();
  contentLinkTwo = ExtensionMethods::ToLink1280x1280(todayHandOffLink);
  // Must be asked before the log-in time is overwritten below, or each start would look like a
  // second one on the same day.
  const bool newDay = IsNewDay();
  // Read back by IsNewDay: the next start of this day keeps the editor's choice.
  PlayerPrefs::SetString(GameConfig::PREF_LAST_LOG_IN,
                         engine::FormatDateTime(engine::LocalClock::Now()));
  if (newDay) {
    // Past a month's end the card and the calendar show the new month's pictures.
    if (auto catalogue = ImageLinkManager::Instance()) catalogue->FollowToday();
    DrawEditorChoice();
    // The links taken at the top came from the lists as they were before FollowToday, so they are
    // read again.
    todayHandOffLink = TodayCatalogueLink();
    contentLinkTwo = ExtensionMethods::ToLink1280x1280(todayHandOffLink);
    if (dailyPuzzleScript) dailyPuzzleScript->ReInitDaily();
  } else if (PlayerPrefs::HasKey(GameConfig::PREF_EDITOR_CHOICE_LINK)) {
    contentLinkOne = PlayerPrefs::GetString(GameConfig::PREF_EDITOR_CHOICE_LINK, "");
    editorHandOffLink = CatalogueFormOf(contentLinkOne);
  } else {
    DrawEditorChoice();
  }
  ShowCard(static_cast<int>(MainScrollButton::DAILY_PUZZLE));
  ShowCard(static_cast<int>(MainScrollButton::EDITOR_CHOICE));
}

// A card shows the catalogue's cached picture while that picture is of the card's link;
// otherwise it downloads it (a new day's link brings a new picture, not yesterday's).
void MainMenuUI::ShowCard(int index) {
  auto catalogue = ImageLinkManager::Instance();
  const bool today = index == static_cast<int>(MainScrollButton::DAILY_PUZZLE);
  engine::Ref<engine::RawImage> img = today ? todayChoiceImg : editorChoiceImg;
  const std::string link = today ? contentLinkTwo : contentLinkOne;
  // Stopped before anything else, so that a late picture for the former link can neither land in
  // the card nor mark it ready.
  if (cardDownload_[index].running()) StopRoutine(cardDownload_[index]);
  if (!img || !catalogue) return;
  engine::TexturePtr& cached = today ? catalogue->todayImage : catalogue->editorImage;
  std::string& cachedLink = today ? catalogue->todayImageLink : catalogue->editorImageLink;
  if (cached && cachedLink == link) {
    img->texture = cached;
    (today ? isLoadingDoneToday : isLoadingDoneEditor) = true;
    return;
  }
  img->texture = nullptr;
  // Without a link the card keeps its placeholder, and its flag stays false, so taps on it lead
  // nowhere.
  if (link.empty()) return;
  // The callback holds the menu weakly, so a download under way does not keep a closed menu alive.
  std::weak_ptr<MainMenuUI> weak = engine::RefTo(this).shared();
  cardDownload_[index] = StartRoutine(DownloadTexture(img, link, [weak, img, today, link] {
    auto catalogue = ImageLinkManager::Instance();
    auto self = weak.lock();
    if (!self || self->IsDestroyed() || !img || !catalogue) return;
    // The failure picture neither makes the card ready nor enters the cache, so the next ShowCard
    // tries the download again.
    if (!img->texture || img->texture == catalogue->failedToLoadImage) return;
    (today ? self->isLoadingDoneToday : self->isLoadingDoneEditor) = true;
    (today ? catalogue->todayImage : catalogue->editorImage) = img->texture;
    (today ? catalogue->todayImageLink : catalogue->editorImageLink) = link;
  }));
}

engine::Routine MainMenuUI::DownloadTexture(engine::Ref<engine::RawImage> img, std::string link,
                                            std::function<void()> action) {
  // Each download has its own loader, so the two cards can load side by side without mixing up
  // their states.
  auto loader = std::make_shared<engine::ImageLoader>();
  if (auto catalogue = ImageLinkManager::Instance())
    loader->failureTexture = catalogue->failedToLoadImage;
  loader->Load(link, img);
  while (!loader->succeeded()) {
    // A failed download leaves its card unready until the home page is shown again.
    if (loader->state() == engine::ImageLoader::State::Failed) co_return;
    co_await engine::NextFrame();
  }
  if (action) action();
  co_await engine::NextFrame();
}

void MainMenuUI::ShowActivePage() {
  for (size_t i = 0; i < mainButtonImage.size(); ++i) {
    const bool active = mainButtonImage[i] == currentButtonImage;
    const engine::Vector4 colour = active ? palette::kAccent : palette::kTextMuted;
    if (i < mainButtonIcon.size() && mainButtonIcon[i]) mainButtonIcon[i]->color = colour;
    if (i < mainButtonLabel.size() && mainButtonLabel[i]) mainButtonLabel[i]->color = colour;
  }
}

void MainMenuUI::MainButton(int index) {
  PlayPopUp();
  // Tapping the open page's button only plays the sound; nothing is reloaded.
  if (index == currentButtonIndex) return;
  const engine::Ref<engine::GameObject> pages[] = {mainMenuPanel, dailyPanel, categoriesPanel,
                                                   profilePanel};
  // Checked before anything is switched, so an index out of range leaves the current page open.
  if (index < 0 || index >= 4 || index >= static_cast<int>(mainButtonImage.size())) return;
  // Leaving the categories page also closes an open category, so that the next visit starts at the
  // main list.
  if (currentPanelOpen && currentPanelOpen == categoriesPanel) CloseSubCategories();
  Show(currentPanelOpen, false);
  if (currentButtonImage) currentButtonImage->sprite = deactiveButton;
  currentButtonImage = mainButtonImage[index];
  if (currentButtonImage) currentButtonImage->sprite = activeButton;
  currentButtonIndex = index;
  currentPanelOpen = pages[index];
  Show(currentPanelOpen, true);
  ShowActivePage();
  switch (index) {
    case 0:
      // Coming home clears the gallery first, then checks the day again and retries a card whose
      // picture failed.
      if (onClearMainGallery) onClearMainGallery();
      OnInitMainImage();
      break;
    case 1:
      if (dailyPuzzleScript) dailyPuzzleScript->ResetCoroutine();
      FireBaseManager::LogEventOpenScene("DAILY_PUZZLE_PANEL");
      break;
    case 2:
      FireBaseManager::LogEventOpenScene("CATEGORIES_PANEL");
      break;
    case 3:
      // The save is loaded before the profile list is built, so that the list shows the boards as
      // last saved.
      if (auto data = DataManager::Instance()) data->LoadGame();
      if (profileScroll) profileScroll->SetDataScroll(profileScroll->isIncompletedMode);
      break;
  }
}

void MainMenuUI::MainScrollViewButton(int index) {
  PlayPopUp();
  std::string link;
  if (index == static_cast<int>(MainScrollButton::EDITOR_CHOICE)) {
    FireBaseManager::LogEventOpenScene("EDITOR_CHOICE");
    // The tap has been logged by now, but a card without its picture opens nothing.
    if (!isLoadingDoneEditor) return;
    link = editorHandOffLink;
  } else if (index == static_cast<int>(MainScrollButton::DAILY_PUZZLE)) {
    FireBaseManager::LogEventOpenScene("DAILY_PUZZLE");
    if (!isLoadingDoneToday) return;
    link = todayHandOffLink;
  } else {
    return;
  }
  if (index >= static_cast<int>(mainScrollViewImage.size()) || !mainScrollViewImage[index]) return;
  // The card's picture was itself loaded from the full-size link, so the preview counts as loaded
  // from the start.
  isLoadingNewTextureDone = true;
  engine::RawImage& picture = *mainScrollViewImage[index];
  if (difficultSelectionScript) difficultSelectionScript->ChangeImagePreview(picture);
  ChoosePicture(picture, link);
}

void MainMenuUI::CategoriesButton(const std::string& _categoryName) {
  PlayPopUp();
  Show(mainCategoriesScroll, false);
  Show(subCategoriesScroll, true);
  Show(subTitleObject, true);
  Show(backToMainCategoriesButton, true);
  // The title doubles as state: OpenCategory reads the open category's name back from it.
  if (subTitleText) subTitleText->text = _categoryName;
}

void MainMenuUI::CloseSubCategories() {
  PlayPopUp();
  Show(mainCategoriesScroll, true);
  Show(subCategoriesScroll, false);
  Show(subTitleObject, false);
  Show(backToMainCategoriesButton, false);
}

std::string MainMenuUI::OpenCategory() const {
  // Tests the whole hierarchy, so the answer is also empty when the page around a still active
  // title is hidden.
  if (!subTitleObject || !subTitleObject->activeInHierarchy() || !subTitleText) return "";
  return subTitleText->text;
}

void MainMenuUI::IncreasePlayerCoin(int amount) {
  const int balance = PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0) + amount;
  PlayerPrefs::SetInt(GameConfig::PREF_COIN, balance);
  if (coinText) coinText->text = std::to_string(balance);
}

void MainMenuUI::CoinBankButton() {
  PlayPopUp();
  if (Shown(coinBankPanel)) {
    coinBankPanel->SetActive(false);
    // Only hides the coins: the flights under way go on, and their callback still runs.
    SetActiveFalseAllCoin();
  } else if (coinBankPanel) {
    coinBankPanel->SetActive(true);
    FireBaseManager::LogEventOpenScene("COIN_BANK_PANEL");
  }
}

void MainMenuUI::FreeCoinButton() {
  PlayPopUp();
  if (Shown(freecoinPanel)) {
    freecoinPanel->SetActive(false);
    SetActiveFalseAllCoin();
  } else if (freecoinPanel) {
    freecoinPanel->SetActive(true);
    FireBaseManager::LogEventOpenScene("PRESENT_PANEL");
  }
}

void MainMenuUI::WatchFreeCoinButton() {
  PlayPopUp();
  // One button serves two stages: the first tap shows the advert, and a tap after the reward
  // claims the coins.
  if (!isWatchVideoSuccess) {
    // Fixed before the advert starts, so that the amount shown afterwards and the amount paid are
    // the same.
    coinReward = FireBaseManager::GetCoinRewardWatchAd();
    auto ads = AdManager::Instance();
    if (!ads || !ads->AdmobHandler()) {
      // The advert network has not started yet: as for an advert that has not loaded.
      CommonUtils::ShowShortToast(Admob::kNotReady);
      return;
    }
    ads->AdmobHandler()->RegisterAdmobListener(kPresentListener, this);
    ads->ShowRewardedAd();
    return;
  }
  // isClaim falls at the first claim, so more taps while the coins fly pay nothing.
  // isWatchVideoSuccess stays true until the flight ends, which keeps those taps from starting
  // another advert.
  if (!isClaim) return;
  isClaim = false;
  // Paid before the animation, so closing the menu during the flight does not cost the player the
  // coins.
  IncreasePlayerCoin(coinReward);
  engine::Ref<engine::Transform> origin = mainCoinPrefab
                                              ? engine::RefTo(mainCoinPrefab->transform())
                                              : engine::Ref<engine::Transform>();
  CoinEffect(origin, [this] {
    // FreeCoinButton is a toggle and here closes the open panel; the panel's look is then reset
    // for the next advert.
    FreeCoinButton();
    CloseFreeCoinAfterReceiving();
  });
}

void MainMenuUI::onRewardedVideo() {
  if (IsDestroyed()) return;
  // Only noted here; the panel changes in onAdClosed, once the advert is off the screen.
  isReward = true;
}

void MainMenuUI::onAdClosed() {
  // An advert closed without a reward leaves the panel in its first stage.
  if (IsDestroyed() || !isReward) return;
  isReward = false;
  RewardVideoSuccess();
}

void MainMenuUI::RewardVideoSuccess() {
  const engine::Vector4 white{1, 1, 1, 1};
  if (freeCoinImage) freeCoinImage->color = white;
  if (textAfterAds1) textAfterAds1->color = white;
  if (textAfterAds2) textAfterAds2->color = white;
  if (freeCoinText) freeCoinText->text = "THANKS FOR WATCHING";
  if (watchButtonTxt) watchButtonTxt->text = "CLAIM";
  isClaim = true;
  isWatchVideoSuccess = true;
  if (presentImage) presentImage->sprite = presentOpenSprite;
  if (presentAnimator) presentAnimator->SetEnabled(true);
  if (coinAmountReceiveText) coinAmountReceiveText->text = std::to_string(coinReward);
}

// Undoes RewardVideoSuccess. isClaim needs no reset, because the claim itself has already cleared
// it.
void MainMenuUI::CloseFreeCoinAfterReceiving() {
  const engine::Vector4 clear{1, 1, 1, 0};
  if (freeCoinImage) freeCoinImage->color = clear;
  if (textAfterAds1) textAfterAds1->color = clear;
  if (textAfterAds2) textAfterAds2->color = clear;
  if (freeCoinText) freeCoinText->text = "FREE COINS WATCH ADS TO GET REWARD";
  if (watchButtonTxt) watchButtonTxt->text = "WATCH";
  isWatchVideoSuccess = false;
  if (presentAnimator) presentAnimator->SetEnabled(false);
  if (presentImage) presentImage->sprite = presentUnOpenSprite;
}

void MainMenuUI::CoinEffect(engine::Ref<engine::Transform> originPos,
                            std::function<void()> callBack) {
  StartRoutine(MoveAllCoinToDestination(std::move(originPos), std::move(callBack)));
}

engine::Routine MainMenuUI::MoveAllCoinToDestination(engine::Ref<engine::Transform> originPos,
                                                     std::function<void()> callBack) {
  co_await engine::WaitForFixedUpdate();
  // A copy, so that a change to the container during the waits cannot disturb the loop.
  const std::vector<engine::Ref<engine::GameObject>> coins = coinFlyingContainer;
  for (size_t i = 0; i < coins.size(); ++i) {
    // Each coin flies in a routine of its own, so the flights overlap: the fifth starts about 4 x
    // 0.07 = 0.28 seconds after the first.
    StartRoutine(MoveCoinToDestination(coins[i], originPos,
                                       i == kCallbackCoin ? callBack : std::function<void()>()));
    co_await engine::WaitForSecondsRealtime(kCoinSpacingSeconds);
  }
  co_await engine::NextFrame();
}

// The coins fly in their own layer's space, so speedEffect is in canvas units per frame.
engine::Routine MainMenuUI::MoveCoinToDestination(engine::Ref<engine::GameObject> coin,
                                                  engine::Ref<engine::Transform> originPos,
                                                  std::function<void()> callBack) {
  if (!coin || !originPos) {
    // A missing coin or origin still reports back, so that the caller's closing step is not lost.
    if (callBack) callBack();
    co_return;
  }
  engine::Transform* t = coin->transform();
  auto local = [t](const Vector3& world) {
    Vector3 p = t->parent() ? t->parent()->InverseTransformPoint(world) : world;
    p.z = 0;
    return p;
  };
  // Kept as the place to return to in case the origin disappears during the flight.
  const Vector3 start = local(originPos->position());
  t->SetLocalPosition(start);
  coin->SetActive(true);
  // Coin and destination are tested again in each frame because either may be destroyed during the
  // flight. The target is worked out anew as well, so a moving destination is followed.
  while (coin && coinDestination) {
    const Vector3 target = local(coinDestination->position());
    if (engine::Approximately(t->localPosition(), target)) break;
    // The step is per frame: 300 units at a speedEffect of 30 take 10 frames. MoveTowards does not
    // pass its target, so the test above is met in the end.
    t->SetLocalPosition(engine::MoveTowards(t->localPosition(), target, speedEffect));
    co_await engine::NextFrame();
  }
  if (coin) {
    // Hidden before it is moved back, so the jump to the start is not seen.
    coin->SetActive(false);
    t->SetLocalPosition(originPos ? local(originPos->position()) : start);
  }
  if (callBack) callBack();
}

void MainMenuUI::SetActiveFalseAllCoin() {
  for (const auto& coin : coinFlyingContainer)
    if (coin) coin->SetActive(false);
}

void MainMenuUI::SettingButton() {
  PlayPopUp();
  Show(settingPanel, !Shown(settingPanel));
}

void MainMenuUI::MusicButton() {
  auto music = MusicManager::Instance();
  if (!music) return;
  // Switches the sound effects. The pop-up sound is asked for at the end, when the new setting is
  // already in place.
  music->SetSFX(!music->isSFXOn);
  if (musicButtonImg) {
    musicButtonImg->sprite = music->isSFXOn ? musicOn : musicOff;
    musicButtonImg->SetNativeSize();
  }
  PlayPopUp();
}

void MainMenuUI::SoundEffectButton() {
  auto music = MusicManager::Instance();
  if (!music) return;
  // Switches the music, the counterpart of MusicButton.
  music->SetMusic(!music->isMusicOn);
  if (soundButtonImg) {
    soundButtonImg->sprite = music->isMusicOn ? soundOn : soundOff;
    soundButtonImg->SetNativeSize();
  }
  PlayPopUp();
}

void MainMenuUI::PolicyButton() {
  engine::Device::Current().OpenUrl(StoreSettings::PrivacyPolicy());
}

void MainMenuUI::RateAppButton() { ToggleRatePanel(rateAppPanel); }

void MainMenuUI::LoadCategoryCovers() {
  auto catalogue = ImageLinkManager::Instance();
  if (!catalogue) return;
  // Kept in a member because the downloads go on after this method returns; all the covers share
  // it.
  if (!coverLoader_) coverLoader_ = std::make_shared<engine::ImageLoader>();
  for (size_t i = 0; i < categoryCovers.size() && i < ImageLinkManager::kCategoryCount; ++i) {
    // A category's first link serves as its cover. An empty category loads nothing and keeps its
    // placeholder colour.
    const auto& links = catalogue->categoryLinkAsset[i].ImageLink;
    if (categoryCovers[i] && !links.empty())
      coverLoader_->Load(links.front().link, categoryCovers[i]);
  }
}
