// The hint: a free piece flies home for its price, or for a watched video when coins are short.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include "board/game_config.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/device/desktop_device.h"
#include "platform/services/ad_network.h"
#include "platform/services/analytics_client.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/admob.h"
#include "support/game_scene_fixture.h"

using engine::Vector3;

class HintTest : public GameSceneTest {
 protected:
  static constexpr int kPrice = 10;  // the remote "hint_money" by default

  GameManager& gm() { return *GameManager::Instance(); }
  PlayerController& tray() { return *GameScene::Tray(); }
  int Coins() { return engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0); }
  void SetCoins(int n) { engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, n); }
  int Home() {
    int n = 0;
    for (const auto& go : board().pieces) n += go->GetComponent<PuzzleController>()->isInRightPos;
    return n;
  }
  int Loose() {
    int n = 0;
    for (const auto& go : board().pieces) {
      auto pc = go->GetComponent<PuzzleController>();
      n += !pc->isInScroll && !pc->isInRightPos && !pc->isMerged && go->activeSelf();
    }
    return n;
  }
  // Analytics events (held until the services have started) matching `text`.
  size_t Count(const std::string& text) {
    // Events are written once the services' start-up has answered, which a busy machine delays.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!engine::AnalyticsClient::Default().collectionEnabled() &&
           std::chrono::steady_clock::now() < end) {
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RunFrames(30);
    std::ifstream in(dataDir_ + "/analytics.jsonl");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  // Toasts asked for so far (shown or waiting their turn), and the last one shown.
  size_t Toasts() {
    engine::DesktopDevice* d = engine::CurrentDesktopDevice();
    return d ? d->toasts().history().size() + d->toasts().waiting() : 0;
  }
  std::string LastToast() {
    engine::DesktopDevice* d = engine::CurrentDesktopDevice();
    return d && !d->toasts().history().empty() ? d->toasts().history().back().text : "";
  }
  // Lays a tray piece loose on the board, away from its home, with a real drag.
  void Loosen(PuzzleController& pc) {
    ScrollTrayTo(pc);
    DragTo(pc, ViewportToWorld(0.5f, 0.55f));
    ASSERT_FALSE(pc.isInScroll);
    ASSERT_FALSE(pc.isInRightPos);
  }
  void Hint() { ASSERT_TRUE(TapUi("InGameButton(3)")); }
  static bool AtHome(const PuzzleController& pc) {
    const Vector3 p = pc.transform()->localPosition();
    return std::fabs(p.x - pc.rightPos.x) < 1e-4f && std::fabs(p.y - pc.rightPos.y) < 1e-4f;
  }
};

TEST_F(HintTest, AtThePriceTheHintIsPaidAndBelowItAVideoIsAskedFor) {
  struct Case {
    int coins;
    bool paid;
  };
  for (const Case c :
       {Case{kPrice, true}, Case{kPrice + 5, true}, Case{kPrice - 1, false}, Case{-50, false}}) {
    SCOPED_TRACE(c.coins);
    SetCoins(c.coins);
    StartGame(6);
    const size_t logged = Count(R"("event":"use_hint")");
    const size_t toasts = Toasts();
    Hint();
    RunFrames(60);
    EXPECT_EQ(gm().textNotification->text, "Using Hint");
    if (c.paid) {
      EXPECT_GE(Home(), 1);
      EXPECT_EQ(Coins(), c.coins - kPrice);
      EXPECT_EQ(gm().coinText->text, std::to_string(c.coins - kPrice));
      EXPECT_EQ(Count(R"("event":"use_hint")"), logged + 1);
      // What is left shows on the button: below the price, the video.
      EXPECT_EQ(gm().watchIcon->activeSelf(), c.coins - kPrice < kPrice);
    } else {
      EXPECT_EQ(Home(), 0);
      EXPECT_EQ(Coins(), c.coins);
      EXPECT_EQ(Count(R"("event":"use_hint")"), logged);
      // The offline advert handler refuses the video with its toast.
      EXPECT_EQ(Toasts(), toasts + 1);
      RunFrames(150);
      EXPECT_EQ(LastToast(), Admob::kNoInternet);
      EXPECT_TRUE(gm().watchIcon->activeSelf());
    }
    EXPECT_EQ(gm().currentScore, Home());
  }
}

TEST_F(HintTest, TheConnectedNeighbourLooseOnTheBoardComesHomeForThePriceOfOne) {
  SetCoins(25);
  StartGame(6);
  // A piece whose neighbour (the piece made just before it) is loose on the board.
  PuzzleController* piece = nullptr;
  for (const auto& go : board().pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc->connectedNeighbor) {
      piece = pc.get();
      break;
    }
  }
  ASSERT_NE(piece, nullptr);
  auto neighbour = piece->connectedNeighbor->GetComponent<PuzzleController>();
  Loosen(*neighbour);
  ASSERT_EQ(board().outScrollPuzzle, 1);
  tray().randomList = {piece->gameObject()};
  tray().NewHintSkill(kPrice);
  EXPECT_TRUE(piece->isInRightPos);
  EXPECT_TRUE(neighbour->isInRightPos);
  EXPECT_EQ(gm().currentScore, 2);
  EXPECT_EQ(Coins(), 25 - kPrice);
  RunFrames(120);
  EXPECT_EQ(board().outScrollPuzzle, 0);
  for (PuzzleController* pc : {piece, neighbour.get()}) {
    EXPECT_TRUE(AtHome(*pc));
    EXPECT_EQ(pc->transform()->parent(), GameScene::BoardNode());
  }
}

TEST_F(HintTest, APieceHintedFromTheTrayClosesItsGapAndAFarScrolledTrayComesBack) {
  StartGame(6);
  auto* content = static_cast<engine::RectTransform*>(board().contentPuzzleScroll.get());
  // The content's local x rests at `rest` with the tray at its start.
  const float rest = content->localPosition().x - content->anchoredPosition().x;
  struct Case {
    float scrolled;  // anchored x before: how far the tray is scrolled left
    float after;     // and after the hint of one piece
  };
  // Past the bound (local x below -633) it comes back one slot, never past its start.
  for (const Case c : {Case{-2400, -2200}, Case{-150, 0}, Case{-50, -50}}) {
    SCOPED_TRACE(c.scrolled);
    // A tray piece with no free neighbour: only it goes.
    PuzzleController* hinted = nullptr;
    for (int i = 2; i < content->childCount() && !hinted; ++i) {
      PuzzleController& pc = TrayPiece(i);
      auto n = pc.connectedNeighbor ? pc.connectedNeighbor->GetComponent<PuzzleController>()
                                    : engine::Ref<PuzzleController>();
      if (!n || n->isInRightPos) hinted = &pc;
    }
    ASSERT_NE(hinted, nullptr);
    const int k = hinted->transform()->GetSiblingIndex(), before = content->childCount();
    auto next = engine::RefTo(content->GetChild(k + 1)->owner());
    content->SetAnchoredPosition({c.scrolled, content->anchoredPosition().y});
    ASSERT_EQ(content->localPosition().x < -633, c.after != c.scrolled);
    tray().randomList = {hinted->gameObject()};
    tray().NewHintSkill(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, c.after);
    EXPECT_FLOAT_EQ(content->localPosition().x, rest + c.after);
    // The gap is closed: the next piece has its slot.
    EXPECT_EQ(content->childCount(), before - 1);
    EXPECT_EQ(next->GetComponent<PuzzleController>()->currentIndex, k);
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 200.0f * (before - 1));
    RunFrames(60);
  }
}

TEST_F(HintTest, InTheTurnedModeAHintedPieceIsStraightenedBeforeItFlies) {
  StartGame(6, true);
  PuzzleController* turned = nullptr;
  for (int i = 0; i < 36 && !turned; ++i)
    if (!TrayPiece(i).IsUpright()) turned = &TrayPiece(i);
  ASSERT_NE(turned, nullptr);
  tray().randomList = {turned->gameObject()};
  tray().NewHintSkill(0);
  EXPECT_TRUE(turned->IsUpright());
  RunFrames(120);
  EXPECT_TRUE(AtHome(*turned));
  EXPECT_TRUE(turned->IsUpright());
}

TEST_F(HintTest, TheLastFreePieceByHintStartsTheVictoryAndTheBalanceAddsUp) {
  SetCoins(kPrice);
  StartGame(6);
  PuzzleController& last = TrayPiece(0);
  AllHomeBut({&last});
  Hint();
  EXPECT_TRUE(last.isInRightPos);
  EXPECT_EQ(gm().currentScore, 36);
  EXPECT_TRUE(gm().isVictoryRunning);
  // The reward of a 6 x 6 board (10) in, the price out.
  EXPECT_EQ(Coins(), kPrice + 10 - kPrice);
  // Complete: a hint now does nothing and costs nothing, and still says it was used.
  RunFrames(90);
  Hint();
  EXPECT_EQ(Coins(), 10);
  EXPECT_EQ(gm().textNotification->text, "Using Hint");
}

TEST_F(HintTest, NoFreePieceMeansNoHintNoCoinsAndNoVideo) {
  SetCoins(100);
  StartGame(6);
  // The last two pieces joined in a group on the board: nothing is free, nothing is complete.
  auto a = Piece(2, 2), b = Piece(3, 2);
  AllHomeBut({a.get(), b.get()});
  ScrollTrayTo(*a);
  DragTo(*a, ViewportToWorld(0.4f, 0.6f));
  ScrollTrayTo(*b);
  DragTo(*b, a->transform()->position() +
                 (GesturePlanner::HomePivot(*b) - GesturePlanner::HomePivot(*a)));
  RunFrames(30);
  ASSERT_TRUE(a->isMerged && b->isMerged);
  ASSERT_LT(gm().currentScore, gm().totalScore);
  const size_t toasts = Toasts();
  Hint();
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(gm().currentScore, 34);
  EXPECT_EQ(Count(R"("event":"use_hint")"), 0u);
  // Short of coins as well: still no video.
  SetCoins(0);
  Hint();
  EXPECT_EQ(Toasts(), toasts);
}

TEST_F(HintTest, APieceInThePlayersHandStaysThere) {
  SetCoins(100);
  StartGame(6);
  PuzzleController& held = TrayPiece(0);
  PuzzleController& other = TrayPiece(1);
  AllHomeBut({&held, &other});
  std::deque<GesturePlanner::Step> steps;
  ASSERT_TRUE(GesturePlanner::PlanMove(held, ViewportToWorld(0.5f, 0.6f), steps));
  // Everything but the release: the finger keeps it.
  while (!steps.empty() && steps.back().kind != GesturePlanner::Step::Up) steps.pop_back();
  ASSERT_FALSE(steps.empty());
  steps.pop_back();
  Play(std::move(steps), 2);
  ASSERT_EQ(tray().currClickPuzzle.get(), held.gameObject().get());
  // The other piece goes; the one in the hand stays there.
  tray().HintSkill();
  EXPECT_TRUE(other.isInRightPos);
  EXPECT_FALSE(held.isInRightPos);
  EXPECT_EQ(tray().currClickPuzzle.get(), held.gameObject().get());
  EXPECT_EQ(Coins(), 100 - kPrice);
  // Nothing else is free: nothing happens, nothing is paid.
  tray().HintSkill();
  EXPECT_FALSE(held.isInRightPos);
  EXPECT_EQ(Coins(), 100 - kPrice);
  EXPECT_EQ(gm().currentScore, 35);
  Up();
  RunFrames(30);
  EXPECT_EQ(board().outScrollPuzzle, Loose());
  EXPECT_EQ(gm().currentScore, Home());
}

TEST_F(HintTest, TwoHintsInOneFramePayTwiceForTwoPiecesAndNeverGoBelowZero) {
  SetCoins(kPrice + kPrice / 2);
  StartGame(6);
  tray().HintSkill();
  const size_t toasts = Toasts();
  tray().HintSkill();  // short now: a video is asked for instead
  EXPECT_EQ(Coins(), kPrice / 2);
  EXPECT_EQ(Toasts(), toasts + 1);
  EXPECT_EQ(Count(R"("event":"use_hint")"), 1u);
  const int first = Home();
  EXPECT_GE(first, 1);
  SetCoins(2 * kPrice);
  tray().HintSkill();
  tray().HintSkill();
  EXPECT_EQ(Coins(), 0);
  EXPECT_GE(Home(), first + 2);
  RunFrames(120);
  EXPECT_EQ(gm().currentScore, Home());
  EXPECT_EQ(board().outScrollPuzzle, Loose());
}

TEST_F(HintTest, AHintedLoosePieceTheBorderFilterHidesKeepsTheCountsRight) {
  StartGame(6);
  PuzzleController* inner = nullptr;
  for (int i = 0; i < 36 && !inner; ++i)
    if (!TrayPiece(i).isCorner) inner = &TrayPiece(i);
  ASSERT_NE(inner, nullptr);
  PuzzleController* border = nullptr;
  for (int i = 0; i < 36 && !border; ++i)
    if (TrayPiece(i).isCorner) border = &TrayPiece(i);
  ASSERT_NE(border, nullptr);
  Loosen(*inner);
  Loosen(*border);
  ASSERT_TRUE(TapUi("ShowCornerPuzzleButton"));
  ASSERT_FALSE(inner->gameObject()->activeSelf());
  ASSERT_EQ(board().outScrollPuzzle, 1);  // the border piece alone counts now
  tray().randomList = {inner->gameObject()};
  tray().NewHintSkill(0);
  RunFrames(120);
  EXPECT_TRUE(inner->isInRightPos);
  EXPECT_EQ(board().outScrollPuzzle, 1);
  ASSERT_TRUE(TapUi("ShowCornerPuzzleButton"));
  EXPECT_EQ(board().outScrollPuzzle, Loose());
}

class RewardedHintTest : public HintTest {
 protected:
  void SetUp() override {
    HintTest::SetUp();
    ads_.online = true;
    StartEngine(3);
    SetCoins(0);
    StartGame(6);
    RunFrames(static_cast<int>(network().settings().loadDelaySeconds / kDt) + 4);
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
};

TEST_F(RewardedHintTest, TheHintComesWhenTheVideoClosesAfterItsReward) {
  Hint();
  ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
  EXPECT_EQ(Home(), 0);
  RunFrames(static_cast<int>(network().settings().countdownSeconds / kDt) + 2);
  EXPECT_EQ(Home(), 0);  // earned, but not closed yet
  ASSERT_TRUE(network().Close());
  RunFrames(2);
  EXPECT_GE(Home(), 1);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(gm().coinText->text, "0");
  EXPECT_EQ(Count(R"("event":"use_hint")"), 0u);
  EXPECT_FALSE(tray().isReward);
}

TEST_F(RewardedHintTest, AVideoClosedEarlyGivesNothing) {
  Hint();
  ASSERT_EQ(network().screen().kind, engine::AdScreen::Kind::Rewarded);
  RunFrames(30);
  ASSERT_TRUE(network().Close());
  RunFrames(30);
  EXPECT_EQ(Home(), 0);
  EXPECT_EQ(Coins(), 0);
}
