// The state dump's record of toasts, adverts and what a press can reach, from a booted game
// driven frame by frame.
#include "puzzle/state_dump.h"

#include <gtest/gtest.h>

#include "platform/device/desktop_device.h"
#include "platform/services/ad_network.h"
#include "platform/storage/player_prefs.h"
#include "puzzle/input_script.h"
#include "services/ad_manager.h"
#include "support/game_scene_fixture.h"

using nlohmann::json;

namespace {

class StateDumpRecords : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    engine::Device::Install(nullptr);  // a fresh desktop device: no toasts of earlier tests
  }
  void TearDown() override {
    engine::Device::Install(nullptr);
    GameSceneTest::TearDown();
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
  // Game seconds of frames at the fixture's fixed step, and one more for the frame start.
  void RunSeconds(double s) { RunFrames(static_cast<int>(s / kDt) + 2); }
};

}  // namespace

TEST_F(StateDumpRecords, TheBannerAndFullScreenAdverts) {
  ads_.online = true;
  StartEngine(3);
  StartGame(3);
  // The network answered the manager's start in the first frame; the banner is still loading.
  json ads = BuildStateDump()["ads"];
  EXPECT_EQ(ads["initialized"], true);
  EXPECT_EQ(ads["listener"], "AdManager");
  EXPECT_TRUE(ads["bannerRect"].is_null());
  EXPECT_TRUE(ads["showing"].is_null());

  RunSeconds(network().settings().loadDelaySeconds + 0.1);
  ads = BuildStateDump()["ads"];
  EXPECT_EQ(ads["bannerShown"], true);
  // Full width along the bottom edge, which is y 0 with the input script's origin.
  const int h = engine::AdaptiveBannerHeight(1080, 2400);
  EXPECT_EQ(ads["bannerRect"], json::array({0, 0, 1080, h}));

  AdManager::Instance()->ShowInterstitial("start_game");
  ads = BuildStateDump()["ads"];
  EXPECT_EQ(ads["showing"], "interstitial");
  EXPECT_EQ(ads["interstitialsShown"], json({{"start_game", 1}}));
  RunSeconds(engine::kInterstitialCloseSeconds);
  ASSERT_TRUE(network().Close());
  RunFrames(1);

  ASSERT_TRUE(AdManager::Instance()->ShowRewardedAd());
  ads = BuildStateDump()["ads"];
  EXPECT_EQ(ads["showing"], "rewarded");
  ASSERT_TRUE(network().Close());  // early: no reward
  RunFrames(2);
  ads = BuildStateDump()["ads"];
  EXPECT_TRUE(ads["showing"].is_null());
  EXPECT_EQ(ads["rewardedShown"], 1);
  EXPECT_EQ(ads["rewardedEarned"], 0);
  EXPECT_EQ(ads["rewardedClosed"], 1);
}

TEST_F(StateDumpRecords, EveryToastInTheOrderShown) {
  StartGame(0);
  EXPECT_EQ(BuildStateDump()["toasts"], json::array());
  engine::Device::Current().ShowToast("first", false);
  engine::Device::Current().ShowToast("second", true);
  RunFrames(1);
  const json first = BuildStateDump()["toasts"];
  ASSERT_EQ(first.size(), 1u) << first.dump();
  EXPECT_EQ(first[0]["text"], "first");
  EXPECT_EQ(first[0]["long"], false);
  EXPECT_EQ(first[0]["frame"], engine_->frameCount());

  RunFrames(static_cast<int>(engine::ToastQueue::kShortSeconds / kDt) + 2);
  const json both = BuildStateDump()["toasts"];
  ASSERT_EQ(both.size(), 2u) << both.dump();
  EXPECT_EQ(both[0], first[0]);
  EXPECT_EQ(both[1]["text"], "second");
  EXPECT_EQ(both[1]["long"], true);
  // The second waits for the first one's two seconds.
  EXPECT_GE(both[1]["frame"].get<long>() - first[0]["frame"].get<long>(),
            static_cast<long>(engine::ToastQueue::kShortSeconds / kDt));
}

TEST_F(StateDumpRecords, TheNodesAPressReachesAndWhereATapLands) {
  auto names = [](const json& ui) {
    std::vector<std::string> out;
    for (const json& n : ui) {
      EXPECT_EQ(n["interactable"], true) << n.dump();
      out.push_back(n["name"]);
    }
    return out;
  };
  auto centre = [](const json& ui, const std::string& name) {
    for (const json& n : ui)
      if (n["name"] == name) {
        const json& r = n["rect"];
        return engine::Vector2(r[0].get<float>() + r[2].get<float>() / 2,
                               r[1].get<float>() + r[3].get<float>() / 2);
      }
    ADD_FAILURE() << name << " not listed in " << ui.dump();
    return engine::Vector2(-1);
  };
  auto press = [&](engine::Vector2 at) {
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(3);
  };

  StartGame(3);
  json ui = BuildStateDump()["ui"];
  // The dock first, then its toolbar, drawn over it; then the balance, the settings and the
  // closed extension's tab (its buttons lie off the screen).
  EXPECT_EQ(names(ui),
            (std::vector<std::string>{"PuzzleScroll", "ShowCornerPuzzleButton", "MoveInPuzzle",
                                      "HomeButton", "InGameButton(3)", "CoinBankButton",
                                      "SettingButton", "InGameButton(6)"}));
  const engine::Vector2 home = centre(ui, "HomeButton");
  engine::Vector2 tap(-1);
  ASSERT_TRUE(TapPoint("HomeButton", tap));
  EXPECT_NEAR(tap.x, home.x, 0.02f);
  EXPECT_NEAR(tap.y, home.y, 0.02f);
  press(home);
  // The confirmation covers everything else.
  ui = BuildStateDump()["ui"];
  EXPECT_EQ(names(ui), (std::vector<std::string>{"InGameButton(5)/close", "BackToHome"}));
  press(centre(ui, "BackToHome"));
  ASSERT_EQ(engine_->activeScene()->name(), "MainMenu");

  ui = BuildStateDump()["ui"];
  // The home page's card in view (the next one peeks past the screen's edge), the gallery's
  // first rows below it, the top bar, the bottom bar.
  EXPECT_EQ(names(ui), (std::vector<std::string>{
                           "MainScrollViewButton(0)", "PuzzleItem(1).left", "PuzzleItem(1).right",
                           "PuzzleItem(0).left", "PuzzleItem(0).right", "CoinBankButton",
                           "FreeCoinButton", "SettingButton", "MainButton(0)", "MainButton(1)",
                           "MainButton(2)", "MainButton(3)"}));
  press(centre(ui, "MainButton(2)"));
  json dump = BuildStateDump();
  EXPECT_EQ(dump["menu"]["page"], 2);
  ui = dump["ui"];
  EXPECT_EQ(names(ui).front(), "CategoriesButton(City)");
  // An open panel covers the rest: only its own controls are reached.
  press(centre(ui, "SettingButton"));
  EXPECT_EQ(names(BuildStateDump()["ui"]),
            (std::vector<std::string>{"MusicButton", "SoundEffectButton", "PolicyButton",
                                      "RateAppButton", "SettingButton/close"}));
}

TEST_F(StateDumpRecords, TheToolbarAndTheHintButtonAsThePlayerSeesThem) {
  engine::PlayerPrefs::SetInt("coin", 12);
  StartGame(6);
  json game = BuildStateDump()["game"];
  EXPECT_EQ(game["toolbar"], json({{"extensionOpen", false},
                                   {"lockOn", false},
                                   {"backgroundIndex", 0},
                                   {"previewShown", false},
                                   {"confirmHomeOpen", false},
                                   {"panels", json::array()}}));
  EXPECT_EQ(game["hintButton"],
            json({{"showsPrice", true}, {"price", 10}, {"showsWatchIcon", false}}));

  ASSERT_TRUE(TapUi("InGameButton(6)"));
  RunFrames(30);
  ASSERT_TRUE(TapUi("InGameButton(1)"));
  ASSERT_TRUE(TapUi("InGameButton(3)"));  // paid: 2 coins left, below the price
  ASSERT_TRUE(TapUi("InGameButton(2)"));  // the picker takes the dock's place
  ASSERT_TRUE(TapUi("ChangeBackGroundButton(3)"));
  game = BuildStateDump()["game"];
  EXPECT_EQ(game["toolbar"]["extensionOpen"], true);
  EXPECT_EQ(game["toolbar"]["lockOn"], true);
  EXPECT_EQ(game["toolbar"]["backgroundIndex"], 3);
  EXPECT_EQ(game["toolbar"]["panels"], json::array({"BackgroundScroll"}));
  EXPECT_EQ(game["coins"], 2);
  EXPECT_EQ(game["hintButton"],
            json({{"showsPrice", false}, {"price", 10}, {"showsWatchIcon", true}}));

  ASSERT_TRUE(TapUi("InGameButton(2)/close"));
  ASSERT_TRUE(TapUi("HomeButton"));
  game = BuildStateDump()["game"];
  EXPECT_EQ(game["toolbar"]["confirmHomeOpen"], true);
  EXPECT_EQ(game["toolbar"]["panels"], json::array({"ConfirmGoToMenuPanel"}));
  EXPECT_EQ(game["isSettingOpen"], true);
}
