// The coin balance, the hint button's look and the coin bank's free coins, in both scenes.
#include "game/coin_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "board/game_config.h"
#include "game/game_manager.h"
#include "menu/main_menu_ui.h"
#include "platform/services/ad_network.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/text.h"
#include "support/game_scene_fixture.h"

namespace {

constexpr int kPrice = 10;  // the remote "hint_money" by default

int Coins() { return engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0); }
// Writes the stored balance and nothing else, so the tests follow it with a scene start or a coin
// change before looking at the label or the button.
void SetCoins(int n) { engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, n); }

}  // namespace

class CoinsTest : public GameSceneTest {
 protected:
  GameManager& gm() { return *GameManager::Instance(); }
  // The hint button shows the price (with its coin), not the video.
  bool ShowsPrice() {
    const bool price = gm().textCoinAmount->activeSelf() && gm().coinIcon->activeSelf();
    EXPECT_NE(price, gm().watchIcon->activeSelf()) << "the price and the video both or neither";
    return price;
  }
};

TEST_F(CoinsTest, TheHintButtonShowsThePriceFromThePriceUpAndTheVideoBelowIt) {
  struct Case {
    int balance;
    bool price;
  };
  // With a price of 10, a balance of 9 shows the video and 10 already shows the price. The
  // extremes make sure that neither a debt nor the largest int upsets the comparison.
  for (const Case c : {Case{kPrice - 1, false}, Case{kPrice, true}, Case{kPrice + 1, true},
                       Case{-5, false}, Case{INT_MAX, true}}) {
    SCOPED_TRACE(c.balance);
    SetCoins(c.balance);
    StartGame(6);
    EXPECT_EQ(gm().coinText->text, std::to_string(c.balance));
    EXPECT_EQ(ShowsPrice(), c.price);
    EXPECT_EQ(gm().textCoinAmount->GetComponentInChildren<engine::Text>(true)->text,
              std::to_string(kPrice));
  }
  // Crossing the price either way turns the button over.
  SetCoins(kPrice - 1);
  StartGame(6);
  // 9 + 1 reaches the price of 10, and taking 1 away again brings the video back, both without a
  // new start of the scene.
  gm().IncreaseCoin(1);
  EXPECT_TRUE(ShowsPrice());
  EXPECT_EQ(gm().coinText->text, std::to_string(kPrice));
  gm().DecreaseCoin(1);
  EXPECT_FALSE(ShowsPrice());
  gm().DecreaseCoin(0);  // only refreshes
  EXPECT_EQ(Coins(), kPrice - 1);
}

TEST_F(CoinsTest, AHugeOrNegativeBalanceNeverWrapsRound) {
  StartGame(6);
  SetCoins(INT_MAX - 5);
  // The sum would pass INT_MAX by 95, so the balance stops at the limit; the subtraction below
  // stops at INT_MIN in the same way.
  gm().IncreaseCoin(100);
  EXPECT_EQ(Coins(), INT_MAX);
  EXPECT_EQ(gm().coinText->text, std::to_string(INT_MAX));
  SetCoins(INT_MIN + 5);
  gm().DecreaseCoin(kPrice);
  EXPECT_EQ(Coins(), INT_MIN);
  gm().DecreaseCoin(INT_MIN);  // minus INT_MIN, which has no int opposite, still adds up
  EXPECT_EQ(Coins(), 0);
  SetCoins(-5);
  // A debt is counted in full, not treated as zero: -5 + 100 = 95.
  gm().IncreaseCoin(100);
  EXPECT_EQ(Coins(), 95);
  EXPECT_EQ(GameManager::AddCoins(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(GameManager::AddCoins(INT_MIN, -1), INT_MIN);
}

TEST_F(CoinsTest, TheVictoryRewardOnAFullPurseKeepsItFull) {
  SetCoins(INT_MAX);
  StartGame(6);
  // Puts each piece in its place and scores it without dragging, which completes the board. With
  // the purse already at INT_MAX, adding a reward must leave it there.
  for (const auto& go : board().defaultPieces) {
    auto pc = go->GetComponent<PuzzleController>();
    pc->isInScroll = false;
    pc->SetToRightPos();
    gm().IncreaseCurrentScore();
  }
  EXPECT_EQ(Coins(), INT_MAX);
  EXPECT_EQ(gm().coinText->text, std::to_string(INT_MAX));
}

class CoinBankTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // Set before StartEngine, so that the engine starts with the ads already online.
    ads_.online = true;
    StartEngine(4);
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
  void WaitForTheVideo() {
    // Turns the loading delay into frames. The division is cut to a whole number, so a few more
    // frames make sure the delay has passed.
    RunFrames(static_cast<int>(network().settings().loadDelaySeconds / kDt) + 4);
  }
  // Call it once the video is on screen. It lets the countdown run out before closing, which is
  // what earns the reward, then runs two frames for the payment to arrive.
  void WatchToTheEnd() {
    ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
    RunFrames(static_cast<int>(network().settings().countdownSeconds / kDt) + 2);
    ASSERT_TRUE(network().Close());
    RunFrames(2);
  }
  // Coins that are not in flight stay in the container switched off, so the active ones are
  // counted, not the container's size.
  int Flying() {
    int n = 0;
    for (const auto& coin : GameManager::Instance()->coinFlyingContainer)
      n += coin->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(CoinBankTest, InTheGameAWatchedVideoPaysOnceAndTheCoinsFlyToTheBalance) {
  SetCoins(0);
  StartGame(6);
  WaitForTheVideo();
  GameManager& gm = *GameManager::Instance();
  ASSERT_TRUE(gm.watchIcon->activeSelf());
  ASSERT_TRUE(TapUi("CoinBankButton"));
  ASSERT_TRUE(gm.coinBankPanel->activeSelf());
  auto bank = gm.coinBankPanel->GetComponent<CoinBank>();
  EXPECT_EQ(bank->freeGoldCoinText->text, "100");
  ASSERT_TRUE(TapUi("FreeCoinButton"));
  EXPECT_EQ(network().stats().rewardedShown, 1);
  WatchToTheEnd();
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(gm.coinText->text, "100");
  EXPECT_FALSE(gm.watchIcon->activeSelf());  // the hint can be paid now
  EXPECT_FALSE(bank->isReward);
  // The coins leave the free-coin button one after another and land on the balance.
  int most = 0;
  // The peak over 120 frames shows that at least two coins were in the air together, and the count
  // afterwards that none was left hanging.
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    most = std::max(most, Flying());
  }
  EXPECT_GE(most, 2);
  EXPECT_EQ(Flying(), 0);

  // Closed before its reward: nothing.
  WaitForTheVideo();
  ASSERT_TRUE(TapUi("FreeCoinButton"));
  ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
  // Closes after 20 frames without waiting for the countdown, unlike WatchToTheEnd. The frames
  // after closing give a wrong late payment time to show up.
  RunFrames(20);
  ASSERT_TRUE(network().Close());
  RunFrames(30);
  EXPECT_EQ(Coins(), 100);
}

TEST_F(CoinBankTest, InTheMenuTheCoinsGoToTheMenusBalanceAndFlyThere) {
  // Starting from 7 tells adding from overwriting: the result has to be 107, not 100.
  SetCoins(7);
  engine_->LoadSceneNow("MainMenu");
  RunFrames(1);
  auto menu = MainMenuUI::Instance();
  ASSERT_TRUE(menu.alive());
  ASSERT_TRUE(TapUi("CoinBankButton"));
  ASSERT_TRUE(menu->coinBankPanel->activeSelf());
  auto bank = menu->coinBankPanel->GetComponent<CoinBank>();
  ASSERT_TRUE(bank.alive());
  WaitForTheVideo();
  EXPECT_EQ(bank->freeGoldCoinText->text, "100");
  // With the bank open its own free-coin button is the one reached, not the present's.
  ASSERT_TRUE(TapUi("FreeCoinButton"));
  EXPECT_FALSE(menu->freecoinPanel->activeSelf());
  WatchToTheEnd();
  EXPECT_EQ(Coins(), 107);
  EXPECT_EQ(menu->coinText->text, "107");
  int most = 0;
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    int n = 0;
    // Counted here because Flying() looks at the game manager's coins, while the menu has a
    // container of its own.
    for (const auto& coin : menu->coinFlyingContainer) n += coin->activeSelf() ? 1 : 0;
    most = std::max(most, n);
  }
  EXPECT_GE(most, 2);
  // Checked again after the flight, so a coin that paid on landing would be noticed.
  EXPECT_EQ(Coins(), 107) << "paid once";
  ASSERT_TRUE(TapUi("CoinBankButton/close"));
  EXPECT_FALSE(menu->coinBankPanel->activeSelf());
}
