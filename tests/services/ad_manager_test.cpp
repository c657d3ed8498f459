// The app's adverts through the advert manager, in a booted game driven frame by frame.
#include "services/ad_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/core/debug.h"
#include "platform/device/desktop_device.h"
#include "platform/services/ad_network.h"
#include "platform/ui/rect_transform.h"
#include "puzzle/gesture_planner.h"
#include "scenes/scene_setup.h"
#include "support/game_scene_fixture.h"
#include "support/log_capture.h"

namespace {

// Records what the handler tells it, in order.
struct Listener : Admob::IAdInterface {
  explicit Listener(std::string name, std::vector<std::string>* calls)
      : name(std::move(name)), calls(calls) {}
  void onRewardedVideo() override { calls->push_back(name + " reward"); }
  void onAdClosed() override { calls->push_back(name + " closed"); }
  std::string name;
  std::vector<std::string>* calls;
};

class AdManagerTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    engine::Device::Install(nullptr);  // a fresh desktop device: no toasts of earlier tests
    ads_.online = true;
  }
  void TearDown() override {
    engine::Device::Install(nullptr);
    GameSceneTest::TearDown();
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
  AdManager& manager() { return *AdManager::Instance(); }
  Admob& admob() { return *manager().AdmobHandler(); }
  // Game seconds of frames at the fixture's fixed step, and one more for the frame start.
  void RunSeconds(double s) { RunFrames(static_cast<int>(s / kDt) + 2); }
  // Boots, opens `scene` and lets the network start and its first loads finish.
  void Open(const char* scene) {
    StartEngine(7);
    engine_->LoadSceneNow(scene);
    RunFrames(2);
    ASSERT_NE(manager().AdmobHandler(), nullptr) << "the network reported its start";
    RunSeconds(network().settings().loadDelaySeconds);
  }
  std::vector<std::string> Toasts() {
    std::vector<std::string> out;
    for (const auto& t : engine::CurrentDesktopDevice()->toasts().history()) out.push_back(t.text);
    return out;
  }
  std::string AnalyticsLog() {
    std::ifstream in(dataDir_ + "/analytics.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The user waits for the reward (or not) and closes the video.
  void Watch(bool toTheEnd) {
    if (toTheEnd) RunSeconds(network().settings().countdownSeconds);
    ASSERT_TRUE(network().Close());
    RunFrames(2);
  }

  std::vector<std::string> calls;
};

}  // namespace

TEST_F(AdManagerTest, StartsTheNetworkRegistersItselfAndKeepsTheBannerForTheGameScene) {
  StartEngine(7);
  engine_->LoadSceneNow("MainMenu");
  EXPECT_EQ(manager().AdmobHandler(), nullptr) << "nothing before the network's answer";
  RunFrames(2);
  ASSERT_NE(manager().AdmobHandler(), nullptr);
  EXPECT_EQ(admob().keyListener, "AdManager");
  EXPECT_TRUE(admob().IsRegistered("AdManager"));
  ASSERT_TRUE(manager().banner);

  // Loaded in the menu: hidden at once, and it stays hidden there.
  RunSeconds(network().settings().loadDelaySeconds + 1);
  EXPECT_TRUE(manager().isBannerLoaded);
  EXPECT_FALSE(network().bannerShown());

  // The game scene's first frame shows it, and the dock stands on it.
  HandOffDefaultBoard(6, false);
  engine_->LoadSceneNow("Gameplay");
  RunFrames(1);
  EXPECT_TRUE(network().bannerShown());
  EXPECT_FALSE(manager().isBannerLoaded);
  const float share = static_cast<float>(network().bannerRect()->h) / 2400.0f;
  EXPECT_FLOAT_EQ(GameScene::BottomInset(), share);

  // Home: the banner is replaced by a fresh one, shown when the next game starts.
  auto first = manager().banner;
  GameManager::Instance()->BackToHome();
  RunFrames(1);
  EXPECT_NE(manager().banner, first);
  EXPECT_FALSE(network().bannerShown());
}

TEST_F(AdManagerTest, ATrayPieceStaysPressableOverTheBanner) {
  Open("MainMenu");
  StartGame(6);
  ASSERT_TRUE(network().bannerShown());
  RunFrames(2);
  // The strip's foot is the banner's top: a press at the tray's slot lands on the piece.
  PuzzleController& piece = TrayPiece(0);
  const engine::Vector2 at = Screen(GesturePlanner::CellCentre(piece));
  EXPECT_GT(at.y, network().bannerRect()->h) << "the piece lies above the banner";
  DragTo(piece, GesturePlanner::HomePivot(piece));
  EXPECT_TRUE(piece.isInRightPos);
}

TEST_F(AdManagerTest, RewardsGoToTheListenerOfTheLatestKey) {
  Open("MainMenu");
  Listener present("present", &calls), hint("hint", &calls);
  admob().RegisterAdmobListener("freeCoinPresent", &present);
  admob().RegisterAdmobListener("hint", &hint);
  auto video = admob().rewardBasedVideo;
  ASSERT_TRUE(manager().ShowRewardedAd());
  EXPECT_FALSE(manager().ShowRewardedAd()) << "a second request while the video plays";
  Watch(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"hint reward", "hint closed"}));
  EXPECT_TRUE(Toasts().empty());

  // The next show uses a fresh object, loaded after the delay; closed early pays nothing.
  EXPECT_NE(admob().rewardBasedVideo, video);
  EXPECT_FALSE(admob().rewardBasedVideo->loaded());
  RunSeconds(network().settings().loadDelaySeconds);
  ASSERT_TRUE(manager().ShowRewardedAd());
  calls.clear();
  Watch(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"hint closed"}));
  EXPECT_EQ(network().stats().rewardedEarned, 1);
}

TEST_F(AdManagerTest, RefusedRewardedShowsToastAndCallNoOne) {
  struct Case {
    const char* name;
    bool online;
    bool loaded;
    const char* toast;
    bool newObject;
  };
  for (const Case c : {Case{"offline", false, true, "No Internet Connection!", false},
                       Case{"not loaded", true, false, "Ad is not ready!", true}}) {
    SCOPED_TRACE(c.name);
    engine::Device::Install(nullptr);
    Open("MainMenu");
    calls.clear();
    Listener hint("hint", &calls);
    admob().RegisterAdmobListener("hint", &hint);
    if (!c.loaded) {
      admob().RequestRewardedAd();  // a fresh object still loading
      ASSERT_FALSE(admob().rewardBasedVideo->loaded());
    }
    engine::AdSettings settings = network().settings();
    settings.online = c.online;
    network().SetSettings(settings);
    auto video = admob().rewardBasedVideo;
    EXPECT_FALSE(manager().ShowRewardedAd());
    EXPECT_EQ(admob().rewardBasedVideo != video, c.newObject);
    RunSeconds(1);
    EXPECT_EQ(Toasts(), std::vector<std::string>{c.toast});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::None);
  }
}

TEST_F(AdManagerTest, CallbacksOfAnUnknownOrDestroyedListenerAreDropped) {
  Open("MainMenu");
  {
    // The manager itself, registered at the start, only notes the reward.
    engine::LogCapture log;
    engine::Debug::SetLogEnabled(true);
    ASSERT_TRUE(manager().ShowRewardedAd());
    Watch(true);
    EXPECT_EQ(log.Count("Show Rewarded video!!!"), 1);
    EXPECT_EQ(log.Count("got callback from here to reward video"), 1);
    RunSeconds(network().settings().loadDelaySeconds);
  }
  admob().unregisterAdmobListener("AdManager");
  admob().keyListener = "never-registered";
  ASSERT_TRUE(manager().ShowRewardedAd());
  Watch(true);  // nothing to call, nothing breaks

  RunSeconds(network().settings().loadDelaySeconds);
  {
    Listener gone("gone", &calls);
    admob().RegisterAdmobListener("freeCoinBank", &gone);
  }
  ASSERT_TRUE(manager().ShowRewardedAd());
  Watch(true);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(admob().IsRegistered("freeCoinBank"));
}

TEST_F(AdManagerTest, InterstitialsByTagLoadAgainAndStayAcrossASceneLoad) {
  StartEngine(7);
  engine_->LoadSceneNow("MainMenu");
  RunFrames(2);
  engine::LogCapture log;
  engine::Debug::SetLogEnabled(true);
  // Asked before it has loaded: nothing shows, no event.
  manager().ShowInterstitial("start_game");
  RunFrames(1);
  EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::None);
  RunSeconds(network().settings().loadDelaySeconds);
  ASSERT_TRUE(admob().interstitial->loaded());

  manager().ShowInterstitial("start_game");
  EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::Interstitial);
  HandOffDefaultBoard(6, false);
  engine::SceneManager::LoadScene("Gameplay");
  RunFrames(3);
  EXPECT_EQ(engine_->activeScene()->name(), "Gameplay");
  EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::Interstitial);
  RunSeconds(engine::kInterstitialCloseSeconds);
  ASSERT_TRUE(network().Close());
  RunSeconds(network().settings().loadDelaySeconds);
  EXPECT_TRUE(admob().interstitial->loaded()) << "loaded again after its close";
  manager().ShowInterstitial("continue_game");

  EXPECT_EQ(network().stats().interstitialsShown,
            (std::map<std::string, int>{{"continue_game", 1}, {"start_game", 1}}));
  EXPECT_EQ(log.Count("Show Interstitial!!!"), 3);
  const std::string events = AnalyticsLog();
  EXPECT_NE(events.find("\"event\":\"ad_show__start_game\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"event\":\"ad_show__continue_game\""), std::string::npos) << events;
  size_t shown = 0;
  for (size_t at = 0; (at = events.find("ad_show__", at)) != std::string::npos; ++at) ++shown;
  EXPECT_EQ(shown, 2u) << "no event for the show that did not happen";
}
