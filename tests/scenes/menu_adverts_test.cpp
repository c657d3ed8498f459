// The menu's adverts as a player meets them: free coins for a watched video, an interstitial
// before a board.
#include <gtest/gtest.h>

#include "platform/services/ad_network.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "services/ad_manager.h"
#include "support/game_scene_fixture.h"

namespace {

// Opens the menu with adverts being served and waits until they can be shown, so each test starts
// with a tap. TapNode aims at where a button really lies on screen and goes through the pointer,
// so whatever covers the button can take the tap.
class MenuAdvertsTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    ads_.online = true;
    StartEngine(5);
    engine_->LoadSceneNow("MainMenu");
    // The load delay becomes a number of frames by dividing by the step; the cast drops any
    // fraction, which the extra frames make up for.
    RunFrames(static_cast<int>(network().settings().loadDelaySeconds / kDt) + 4);
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
  // A failed ASSERT here leaves only this helper, and the calling test goes on.
  void TapNode(const std::string& name) {
    auto go = engine::GameObject::Find(name);
    ASSERT_TRUE(go) << name;
    engine::Vector2 at;
    ASSERT_TRUE(engine::UiScreenCenter(*go, at)) << name;
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(1);
  }
  int Coins() { return engine::PlayerPrefs::GetInt("coin", 0); }
  // Reads the label, not the stored balance, so a test can see that both changed.
  std::string Shown() {
    return engine::GameObject::Find("CoinText")->GetComponent<engine::Text>()->text;
  }
};

}  // namespace

TEST_F(MenuAdvertsTest, AWatchedVideoPaysOnceAndAnEarlyCloseNothing) {
  ASSERT_EQ(Coins(), 200);
  TapNode("WatchFreeCoinButton");
  ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
  RunFrames(static_cast<int>(network().settings().countdownSeconds / kDt) + 2);
  ASSERT_TRUE(network().Close());
  RunFrames(2);
  EXPECT_EQ(Coins(), 300);
  EXPECT_EQ(Shown(), "300");

  // The next video needs its own load delay before the button can show it.
  RunFrames(static_cast<int>(network().settings().loadDelaySeconds / kDt) + 2);
  TapNode("WatchFreeCoinButton");
  ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
  // Closed before the countdown is over, so the balance stays at 300.
  RunFrames(30);
  ASSERT_TRUE(network().Close());
  RunFrames(2);
  EXPECT_EQ(Coins(), 300);
}

TEST_F(MenuAdvertsTest, AStartShowsTheInterstitialOverTheBoard) {
  TapNode("Start6");
  RunFrames(2);
  EXPECT_EQ(engine_->activeScene()->name(), "Gameplay");
  EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::Interstitial);
  // at() throws for a tag never counted, so a missing show fails here too.
  EXPECT_EQ(network().stats().interstitialsShown.at("start_game"), 1);
}
