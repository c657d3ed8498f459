// The menu scene's shell as a player meets it, tapped by name frame by frame: the pages, the
// feature cards and their day, the categories, the coins and the present, the settings and the
// rate prompt.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/game_config.h"
#include "data/catalogue_settings.h"
#include "data/extension_methods.h"
#include "data/image_link_manager.h"
#include "game/music_manager.h"
#include "menu/categories_page.h"
#include "menu/profile_scroll.h"
#include "platform/device/desktop_device.h"
#include "platform/render/camera.h"
#include "platform/services/ad_network.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_query.h"
#include "puzzle/state_dump.h"
#include "scenes/palette.h"
#include "support/menu_fixture.h"

using engine::PlayerPrefs;
using nlohmann::json;

namespace {

class MenuShellTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    OpenMenu();
  }
  json MenuDump() { return BuildStateDump()["menu"]; }
  // Which of the four pages the player sees.
  std::vector<std::string> PagesShown() {
    std::vector<std::string> out;
    for (const char* page : {"HomePage", "DailyPage", "CategoriesPage", "ProfilePage"})
      if (Shown(page)) out.push_back(page);
    return out;
  }
  engine::Vector4 IconColour(int page) { return menu().mainButtonIcon[page]->color; }
  // Drags the category grid with a finger until a press at the button's centre reaches it.
  void ScrollGridTo(const std::string& name) {
    auto reachable = [&] {
      for (const auto& n : engine::PressableNodes())
        if (n.node->name == name) return true;
      return false;
    };
    engine::Vector2 at;
    for (int attempt = 0; attempt < 12 && !reachable(); ++attempt) {
      at = engine::Vector2(engine::Camera::main()->WorldToScreenPoint(
          engine::GameObject::Find(name)->transform()->position()));
      // Up the screen (y grows upwards) when the button lies below the middle.
      const float step = at.y < 1200 ? 500.0f : -500.0f;
      engine::Vector2 p(540, 1200 - step / 2);
      Down(p);
      RunFrames(1);
      for (int i = 1; i <= 10; ++i) {
        MoveTo({p.x, p.y + step * i / 10});
        RunFrames(1);
      }
      RunFrames(10);  // held still: no fling
      Up();
      RunFrames(5);
    }
    ASSERT_TRUE(reachable()) << name;
  }
};

bool HasEvent(const std::vector<std::string>& events, const std::string& e) {
  return std::find(events.begin(), events.end(), e) != events.end();
}

}  // namespace

TEST_F(MenuShellTest, AFirstStartStoresAndShowsTwoHundredCoinsOnTheHomePage) {
  EXPECT_EQ(PlayerPrefs::GetInt("coin", -1), 200);
  EXPECT_EQ(TextOf("CoinText"), "200");
  EXPECT_EQ(PagesShown(), std::vector<std::string>{"HomePage"});
  EXPECT_EQ(menu().currentButtonIndex, -1);
  EXPECT_EQ(IconColour(0), palette::kAccent) << "the home page's button looks open";
  EXPECT_EQ(IconColour(2), palette::kTextMuted);
  // A stored balance is shown as it is.
  PlayerPrefs::SetInt("coin", 37);
  RestartApp();
  EXPECT_EQ(TextOf("CoinText"), "37");
}

TEST_F(MenuShellTest, TheRatePromptComesAfterEverySecondReturnAtMostFiveTimesUntilRated) {
  struct Case {
    int returns, shown, rated;
    bool prompt;
    int shownAfter, returnsAfter;
  } cases[] = {{2, 4, 0, true, 5, 0},  {2, 5, 0, false, 5, 2}, {2, 0, 1, false, 0, 2},
               {1, 0, 0, false, 0, 1}, {3, 0, 0, false, 0, 3}, {2, 0, 0, true, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.returns << " returns, " << c.shown << " shown, rated " << c.rated);
    StartEngine(1);  // the catalogue sets the count to 0 at every start: set it after
    PlayerPrefs::SetInt("back_to_menu_count", c.returns);
    PlayerPrefs::SetInt("pop_up_show", c.shown);
    PlayerPrefs::SetInt("already_rate", c.rated);
    OpenMenu();
    EXPECT_EQ(Shown("RateAppPanel"), c.prompt);
    EXPECT_EQ(PlayerPrefs::GetInt("pop_up_show", -1), c.shownAfter);
    EXPECT_EQ(PlayerPrefs::GetInt("back_to_menu_count", -1), c.returnsAfter);
  }
}

TEST_F(MenuShellTest, ThePageButtonsShowOnePageAtATime) {
  int gallery = 0;
  menu().onClearMainGallery = [&] { ++gallery; };
  int pops = PopUps();
  // The first press runs the whole switch, the home page's own button included.
  ASSERT_TRUE(Tap("MainButton(0)"));
  EXPECT_EQ(menu().currentButtonIndex, 0);
  EXPECT_EQ(gallery, 1) << "the main gallery starts again from the top";
  EXPECT_EQ(PopUps(), ++pops);
  // The open page's button plays the sound and changes nothing.
  ASSERT_TRUE(Tap("MainButton(0)"));
  EXPECT_EQ(gallery, 1);
  EXPECT_EQ(PopUps(), ++pops);

  struct Step {
    int page;
    const char* shown;
    int pops;  // pop-up sounds of the tap
  } steps[] = {{1, "DailyPage", 1},
               {2, "CategoriesPage", 1},
               {3, "ProfilePage", 2},
               {2, "CategoriesPage", 1},
               {0, "HomePage", 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.shown);
    ASSERT_TRUE(Tap("MainButton(" + std::to_string(s.page) + ")"));
    EXPECT_EQ(PagesShown(), std::vector<std::string>{s.shown});
    EXPECT_EQ(menu().currentButtonIndex, s.page);
    EXPECT_EQ(MenuDump()["page"], s.page);
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(IconColour(p), p == s.page ? palette::kAccent : palette::kTextMuted) << p;
    pops += s.pops;
    EXPECT_EQ(PopUps(), pops) << "leaving the categories page sounds twice";
  }
  EXPECT_EQ(gallery, 2);
  const auto events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "open_scene=DAILY_PUZZLE_PANEL"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "open_scene=CATEGORIES_PANEL"), 2);
}

TEST_F(MenuShellTest, ACategoryOpensItsTitleBarAndGalleryAndLeavingThePageClosesIt) {
  std::vector<int> numbers;
  menu().categoriesPanel->GetComponent<CategoriesPage>()->onSubCategory = [&](int n) {
    numbers.push_back(n);
  };
  ASSERT_TRUE(Tap("MainButton(2)"));
  EXPECT_TRUE(Shown("CategoryGrid"));
  EXPECT_FALSE(Shown("CategoryTitleBar"));
  EXPECT_TRUE(BuildStateDump()["menu"]["category"].is_null());
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"City", 1}, {"Nature", 2}, {"Animals", 5}, {"Holidays", 12}, {"Words", 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("CategoriesButton(") + c.name + ")";
    ScrollGridTo(name);
    ASSERT_TRUE(Tap(name));
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), c.number);
    EXPECT_EQ(TextOf("CategoryTitle"), c.name);
    EXPECT_TRUE(Shown("CategoryGallery"));
    EXPECT_TRUE(Shown("CloseSubCategories"));
    EXPECT_FALSE(Shown("CategoryGrid"));
    EXPECT_EQ(BuildStateDump()["menu"]["category"], c.name);
    ASSERT_TRUE(Tap("CloseSubCategories"));
    EXPECT_TRUE(Shown("CategoryGrid"));
    EXPECT_FALSE(Shown("CategoryGallery"));
  }
  // Seventeen buttons, two a row, 400 units a row on a 9:20 screen.
  auto* content = menu().categoriesContent->transform();
  ASSERT_EQ(content->childCount(), 17);
  for (int i = 0; i < 17; ++i)
    EXPECT_FLOAT_EQ(content->GetChild(i)->localPosition().y,
                    content->GetChild(0)->localPosition().y - 400.0f * (i / 2));
  // A category left open by going to another page is closed on the next visit.
  ScrollGridTo("CategoriesButton(City)");
  ASSERT_TRUE(Tap("CategoriesButton(City)"));
  ASSERT_TRUE(Tap("MainButton(1)"));
  ASSERT_TRUE(Tap("MainButton(2)"));
  EXPECT_TRUE(Shown("CategoryGrid"));
  EXPECT_FALSE(Shown("CategoryTitleBar"));
}

TEST_F(MenuShellTest, TheCoinBankOpensOverTheScreenAndCloses) {
  ASSERT_TRUE(Tap("CoinBankButton"));
  EXPECT_TRUE(Shown("CoinBankPanel"));
  EXPECT_EQ(MenuDump()["panels"], json::array({"coinBankPanel"}));
  // The dimmed screen keeps the bottom bar's taps.
  ASSERT_TRUE(Tap("MainButton(2)"));
  EXPECT_EQ(PagesShown(), std::vector<std::string>{"HomePage"});
  ASSERT_TRUE(Tap("CoinBankButton/close"));
  EXPECT_FALSE(Shown("CoinBankPanel"));
  EXPECT_TRUE(HasEvent(Events(), "open_scene=COIN_BANK_PANEL"));
}

TEST_F(MenuShellTest, SettingsSwitchTheSoundsAndOpenThePolicyAndTheRatePanel) {
  ASSERT_TRUE(Tap("SettingButton"));
  ASSERT_TRUE(Shown("SettingPanel"));
  auto music = MusicManager::Instance();
  ASSERT_TRUE(music->isSFXOn && music->isMusicOn);
  auto sprite = [](const char* node) {
    return engine::GameObject::Find(node)->GetComponent<engine::Image>()->sprite;
  };
  EXPECT_EQ(sprite("MusicButton"), menu().musicOn);
  EXPECT_EQ(sprite("SoundEffectButton"), menu().soundOn);

  // The "music" button switches the sound effects: off is silent, back on is heard.
  int pops = PopUps();
  ASSERT_TRUE(Tap("MusicButton"));
  EXPECT_FALSE(music->isSFXOn);
  EXPECT_EQ(PlayerPrefs::GetInt("isSFXOn", -1), 0);
  EXPECT_EQ(sprite("MusicButton"), menu().musicOff);
  EXPECT_EQ(PopUps(), pops);
  ASSERT_TRUE(Tap("MusicButton"));
  EXPECT_TRUE(music->isSFXOn);
  EXPECT_EQ(sprite("MusicButton"), menu().musicOn);
  EXPECT_EQ(PopUps(), ++pops);
  // The "sound" button switches the music.
  ASSERT_TRUE(Tap("SoundEffectButton"));
  EXPECT_FALSE(music->isMusicOn);
  EXPECT_EQ(sprite("SoundEffectButton"), menu().soundOff);
  EXPECT_EQ(PopUps(), ++pops);
  // A new menu shows the stored switches.
  RestartApp();
  ASSERT_TRUE(Tap("SettingButton"));
  EXPECT_EQ(sprite("SoundEffectButton"), menu().soundOff);
  EXPECT_EQ(sprite("MusicButton"), menu().musicOn);

  pops = PopUps();
  ASSERT_TRUE(Tap("PolicyButton"));
  ASSERT_EQ(device().requests().size(), 1u);
  EXPECT_EQ(device().requests()[0].text, "https://kestrune.vondrel.example/privacy-policy");
  EXPECT_EQ(PopUps(), pops) << "the policy link makes no sound";

  ASSERT_TRUE(Tap("RateAppButton"));
  EXPECT_TRUE(Shown("RateAppPanel"));
  EXPECT_EQ(MenuDump()["panels"], json::array({"settingPanel", "rateAppPanel"}));
  ASSERT_TRUE(Tap("RateAppButton/close"));
  ASSERT_TRUE(Tap("SettingButton/close"));
  EXPECT_EQ(MenuDump()["panels"], json::array());
}

namespace {

class MenuPresentTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    ads_.online = true;
    StartEngine(5);
    OpenMenu();
    WaitForAdverts();
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
  void WaitForAdverts() {
    RunFrames(static_cast<int>(network().settings().loadDelaySeconds / kDt) + 4);
  }
  // Watches the rewarded video to its end, or closes it early.
  void Watch(bool toTheEnd) {
    ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
    RunFrames(toTheEnd ? static_cast<int>(network().settings().countdownSeconds / kDt) + 2 : 30);
    ASSERT_TRUE(network().Close());
    RunFrames(2);
  }
  float Alpha(const char* node) {
    return engine::GameObject::Find(node)->GetComponent<engine::Graphic>()->color.a;
  }
  int Coins() { return PlayerPrefs::GetInt("coin", 0); }
};

}  // namespace

TEST_F(MenuPresentTest, AWatchedVideoOpensThePresentAndItsClaimFliesTheCoinsHome) {
  ASSERT_TRUE(Tap("FreeCoinButton"));
  ASSERT_TRUE(Shown("FreeCoinPanel")) << BuildStateDump()["menu"].dump();
  EXPECT_EQ(TextOf("FreeCoinText"), "FREE COINS WATCH ADS TO GET REWARD");
  EXPECT_EQ(Alpha("FreeCoinImage"), 0.0f);
  EXPECT_EQ(Alpha("TextAfterAds1"), 0.0f);
  ASSERT_TRUE(Tap("WatchFreeCoinButton"));
  Watch(true);
  EXPECT_EQ(TextOf("FreeCoinText"), "THANKS FOR WATCHING");
  EXPECT_EQ(menu().watchButtonTxt->text, "CLAIM");
  EXPECT_EQ(TextOf("CoinAmountReceiveText"), "100");
  EXPECT_EQ(Alpha("FreeCoinImage"), 1.0f);
  EXPECT_EQ(Alpha("TextAfterAds2"), 1.0f);
  EXPECT_EQ(menu().presentImage->sprite, menu().presentOpenSprite);
  EXPECT_TRUE(menu().presentAnimator->isPlaying());
  EXPECT_EQ(Coins(), 200) << "nothing paid before the claim";

  ASSERT_TRUE(Tap("WatchFreeCoinButton"));
  EXPECT_EQ(Coins(), 300) << "the balance changes before the first coin flies";
  EXPECT_EQ(TextOf("CoinText"), "300");
  // A press during the flight changes nothing.
  ASSERT_TRUE(Tap("WatchFreeCoinButton"));
  EXPECT_EQ(Coins(), 300);
  int flying = 0;
  for (const auto& coin : menu().coinFlyingContainer) flying += coin->activeSelf();
  EXPECT_GT(flying, 0) << "coins on their way";
  ASSERT_TRUE(RunUntil([&] { return !Shown("FreeCoinPanel"); }, 10));
  for (const auto& coin : menu().coinFlyingContainer) EXPECT_FALSE(coin->activeSelf());
  // Closed and shut again, as a new one.
  EXPECT_EQ(menu().watchButtonTxt->text, "WATCH");
  EXPECT_EQ(menu().freeCoinText->text, "FREE COINS WATCH ADS TO GET REWARD");
  EXPECT_EQ(menu().presentImage->sprite, menu().presentUnOpenSprite);
  EXPECT_FALSE(menu().presentAnimator->enabled());
  EXPECT_EQ(menu().freeCoinImage->color.a, 0.0f);
  EXPECT_EQ(Coins(), 300);
  EXPECT_TRUE(HasEvent(Events(), "open_scene=PRESENT_PANEL"));

  // No daily limit: another video opens the present again.
  WaitForAdverts();
  ASSERT_TRUE(Tap("FreeCoinButton"));
  ASSERT_TRUE(Tap("WatchFreeCoinButton"));
  Watch(true);
  EXPECT_EQ(menu().watchButtonTxt->text, "CLAIM");
}

TEST_F(MenuPresentTest, AVideoClosedBeforeItsRewardLeavesThePresentShut) {
  ASSERT_TRUE(Tap("FreeCoinButton"));
  ASSERT_TRUE(Tap("WatchFreeCoinButton"));
  Watch(false);
  EXPECT_EQ(menu().watchButtonTxt->text, "WATCH");
  EXPECT_FALSE(menu().isWatchVideoSuccess);
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(menu().coinReward, 100) << "the remote payout was read before the advert";
}

TEST_F(MenuPresentTest, OfflineTheVideoIsRefusedWithAToastAndThePresentStaysShut) {
  engine::AdSettings offline = network().settings();
  offline.online = false;
  network().SetSettings(offline);
  ASSERT_TRUE(Tap("FreeCoinButton"));
  ASSERT_TRUE(Tap("WatchFreeCoinButton"));
  RunFrames(2);
  EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::None);
  EXPECT_EQ(Toasts(), std::vector<std::string>{"No Internet Connection!"});
  EXPECT_EQ(menu().watchButtonTxt->text, "WATCH");
}

// --- the feature cards and their day ---

namespace {

class MenuCardsTest : public MenuSceneTest {
 protected:
  ImageLinkManager& catalogue() { return *ImageLinkManager::Instance(); }
  std::string MonthLink(int day) {
    return catalogue().thisMonthLinkAsset.ImageLink.at(day - 1).link;
  }
  int MainPosition(const std::string& fullSize) {
    const auto& links = catalogue().mainmenuLinkAsset.ImageLink;
    for (size_t i = 0; i < links.size(); ++i)
      if (ExtensionMethods::ToLink1280x1280(links[i].link) == fullSize) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace

TEST_F(MenuCardsTest, TheCardsShowTheDaysPictureAndAnEditorsChoiceDrawnOncePerDay) {
  OpenMenu();
  ASSERT_TRUE(RunUntil([&] { return CardsReady(); })) << "the two card pictures arrive";
  EXPECT_EQ(menu().contentLinkTwo, ExtensionMethods::ToLink1280x1280(MonthLink(kToday.day)));
  EXPECT_EQ(menu().todayHandOffLink, MonthLink(kToday.day));
  const std::string editor = menu().contentLinkOne;
  EXPECT_EQ(PlayerPrefs::GetString("editorLink"), editor);
  const int k = MainPosition(editor);
  EXPECT_GE(k, 1);
  EXPECT_LE(k, 549);
  for (const auto& card : menu().mainScrollViewImage) EXPECT_EQ(card->texture->width, 1280);
  // Written in a form the reader takes back: the same day keeps the choice.
  EXPECT_TRUE(engine::ParseDateTime(PlayerPrefs::GetString("loginTime")).has_value());
  for (int start = 0; start < 3; ++start) {
    RestartApp(10 + start);
    EXPECT_EQ(menu().contentLinkOne, editor);
    ASSERT_TRUE(Tap("MainButton(0)"));
    EXPECT_EQ(menu().contentLinkOne, editor);
  }
  // A stored time that does not read counts as a new day.
  PlayerPrefs::SetString("loginTime", "5/3/2024 10:00:00 AM");
  RestartApp(99);
  EXPECT_NE(menu().contentLinkOne, editor);
}

TEST_F(MenuCardsTest, AcrossMidnightTheCardsShowTheNewDaysPictures) {
  OpenMenu();
  ASSERT_TRUE(RunUntil([&] { return CardsReady(); }));
  const std::string editor = menu().contentLinkOne;
  const engine::TexturePtr yesterday = menu().todayChoiceImg->texture;
  // Midnight passes while the menu is open: the cards keep the pictures they start.
  engine::LocalClock::OverrideToday(engine::LocalDate{2024, 3, 6});
  RunFrames(5);
  EXPECT_EQ(menu().todayHandOffLink, MonthLink(5));
  EXPECT_TRUE(menu().isLoadingDoneToday);
  // The home page shown again: the new day's pictures, downloaded, not yesterday's cache.
  ASSERT_TRUE(Tap("MainButton(0)"));
  EXPECT_EQ(menu().todayHandOffLink, MonthLink(6));
  EXPECT_NE(menu().contentLinkOne, editor);
  EXPECT_FALSE(menu().isLoadingDoneToday) << "yesterday's picture is not the card's";
  ASSERT_TRUE(RunUntil([&] { return CardsReady(); }));
  EXPECT_NE(menu().todayChoiceImg->texture, yesterday);
  EXPECT_EQ(catalogue().todayImageLink, menu().contentLinkTwo);
  EXPECT_EQ(catalogue().editorImageLink, menu().contentLinkOne);
  // Back to the menu later that day: from the catalogue's cache at once.
  OpenMenu();
  EXPECT_TRUE(CardsReady());
}

TEST_F(MenuCardsTest, ShortListsStillGiveADayPictureAndAnEditorsChoice) {
  struct Case {
    int monthLinks, mainLinks, day;
    int todayFrom;  // month position of the picture of the day, or -1 from the main list
    std::vector<int> editorFrom;
  } cases[] = {
      {31, 3, 5, 4, {1, 2}},        // a main list shorter than 550: drawn from what is there
      {28, 1, 30, 1, {0}},          // a month shorter than the day starts again from its top
      {0, 5, 7, -1, {1, 2, 3, 4}},  // no month list: the day's picture from the main list
      {0, 0, 9, -2, {}},            // nothing at all: no cards, and no crash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.monthLinks << " month links, " << c.mainLinks
                                    << " main links, day " << c.day);
    StartEngine(3);
    PlayerPrefs::DeleteAll();
    engine::LocalClock::OverrideToday(engine::LocalDate{2024, 3, c.day});
    auto& month = catalogue().thisMonthLinkAsset.ImageLink;
    auto& main = catalogue().mainmenuLinkAsset.ImageLink;
    month.resize(std::min<size_t>(month.size(), c.monthLinks));
    main.resize(std::min<size_t>(main.size(), c.mainLinks));
    OpenMenu();
    if (c.todayFrom >= 0) {
      EXPECT_EQ(menu().todayHandOffLink, month.at(c.todayFrom).link);
    } else if (c.todayFrom == -1) {
      EXPECT_EQ(menu().todayHandOffLink, main.at((c.day - 1) % main.size()).link);
    } else {
      EXPECT_EQ(menu().todayHandOffLink, "");
    }
    if (c.editorFrom.empty()) {
      EXPECT_EQ(menu().contentLinkOne, "");
      ASSERT_TRUE(Tap("MainScrollViewButton(0)"));
      EXPECT_FALSE(Shown("DifficultSelectionPanel"));
    } else {
      const int k = MainPosition(menu().contentLinkOne);
      EXPECT_NE(std::find(c.editorFrom.begin(), c.editorFrom.end(), k), c.editorFrom.end()) << k;
    }
  }
}

TEST_F(MenuCardsTest, ACardNotYetShownOrTheMysteryCardOnlySoundAndLog) {
  // No server: the cards never get their pictures.
  CatalogueSettings::AssetServer() = "http://127.0.0.1:9/";
  StartEngine(1);
  OpenMenu();
  RunFrames(30);
  ASSERT_FALSE(menu().isLoadingDoneToday);
  EXPECT_TRUE(Shown("Loading")) << "the card shows it is loading";
  const int pops = PopUps();
  ASSERT_TRUE(Tap("MainScrollViewButton(0)"));
  menu().MainScrollViewButton(static_cast<int>(MainMenuUI::MainScrollButton::EDITOR_CHOICE));
  menu().MainScrollViewButton(static_cast<int>(MainMenuUI::MainScrollButton::MYSTERY_PUZZLE));
  RunFrames(1);
  EXPECT_EQ(PopUps(), pops + 3);
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));
  EXPECT_FALSE(Shown("ContinueProgressPanel"));
  const auto events = Events();
  EXPECT_TRUE(HasEvent(events, "open_scene=DAILY_PUZZLE"));
  EXPECT_TRUE(HasEvent(events, "open_scene=EDITOR_CHOICE"));
}

TEST_F(MenuCardsTest, AResizedWindowKeepsTheLayoutInProportion) {
  OpenMenu();
  auto size = [](const engine::Ref<engine::RawImage>& img) { return img->rectTransform()->rect(); };
  const float w = size(menu().todayChoiceImg).width;
  auto* cover = menu().categoriesImage[0].get();
  const float coverSide = cover->rect().width;
  // A 16:9 window: the canvas is a quarter wider, and so is the layout.
  engine_->SetScreenSize(1080, 1920);
  RunFrames(2);
  const float ratio = 2.2222223f / (1920.0f / 1080.0f);
  EXPECT_NEAR(size(menu().todayChoiceImg).width, w * ratio, 0.01f);
  EXPECT_NEAR(cover->rect().width, coverSide * ratio, 0.01f);
  EXPECT_NEAR(cover->rect().height, coverSide * ratio, 0.01f);
  auto* content = menu().categoriesContent->transform();
  EXPECT_NEAR(content->GetChild(2)->localPosition().y - content->GetChild(0)->localPosition().y,
              -400.0f * ratio, 0.01f);
  // And back.
  engine_->SetScreenSize(1080, 2400);
  RunFrames(2);
  EXPECT_NEAR(size(menu().todayChoiceImg).width, w, 0.01f);
  ASSERT_TRUE(Tap("MainButton(2)"));
  EXPECT_EQ(menu().currentButtonIndex, 2);
}
