// The last piece: the reward, the victory sequence and what a player sees of it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "controls/player_controller.h"
#include "data/data_manager.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/core/debug.h"
#include "platform/net/test_http_server.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/remote_config_client.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/fire_base_manager.h"
#include "support/game_scene_fixture.h"

using engine::Vector3;

class VictoryTest : public GameSceneTest {
 protected:
  GameManager& gm() { return *GameManager::Instance(); }
  // Every piece but the one in tray slot 0 placed home, as a restored board would have them.
  PuzzleController& AllButOneHome() {
    PuzzleController& last = TrayPiece(0);
    for (const auto& go : board().defaultPieces) {
      auto pc = go->GetComponent<PuzzleController>();
      if (pc.get() == &last) continue;
      pc->transform()->SetParent(GameScene::BoardNode(), true);
      pc->SetScalePuzzle(R());
      pc->transform()->SetLocalEulerAngles({0, 180, 0});
      pc->isInScroll = false;
      pc->SetToRightPos();
      gm().IncreaseCurrentScore();
    }
    board().RescaleContentSize(0);
    RunFrames(2);
    return last;
  }
  void PlaceLast(PuzzleController& last) {
    // Upright first in rotation mode: the tray piece goes out loose, then taps turn it.
    DragTo(last, GesturePlanner::HomePivot(last) + Vector3(0, 0.3f * R(), 0));
    for (int i = 0; i < 4 && !last.IsUpright(); ++i) Tap(last);
    if (!last.isInRightPos) DragTo(last, GesturePlanner::HomePivot(last));
    ASSERT_TRUE(last.isInRightPos);
  }
  int Coins() { return engine::PlayerPrefs::GetInt("coin", 0); }
  std::string AnalyticsLog() {
    std::ifstream in(dataDir_ + "/analytics.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(VictoryTest, TheLastPieceOfATurnedTenByTenPaysSixty) {
  StartGame(10, true);
  engine::PlayerPrefs::SetInt("coin", 200);
  PuzzleController& last = AllButOneHome();
  EXPECT_EQ(gm().currentScore, 99);
  EXPECT_FALSE(gm().isVictoryRunning);
  PlaceLast(last);
  EXPECT_EQ(gm().currentScore, 100);
  EXPECT_EQ(Coins(), 260);
  EXPECT_EQ(gm().coinText->text, "260");
  EXPECT_EQ(gm().coinTextWin->text, "60");
  EXPECT_TRUE(gm().isVictoryRunning);
  // The preview fades in over the board, then the decoration and the reward.
  RunFrames(12);
  EXPECT_TRUE(gm().isShowingPreview);
  EXPECT_GE(gm().previewImage->color.a, 1.0f);
  RunFrames(60 + 5);
  EXPECT_TRUE(gm().victoryObject->activeSelf());
  EXPECT_TRUE(gm().puzzleComplete->activeSelf());
  RunFrames(60);
  EXPECT_TRUE(gm().coinWinImage->gameObject()->activeSelf());
  EXPECT_GT(gm().coinWinImage->color.a, 0.9f);
  RunFrames(130);
  EXPECT_FALSE(gm().isVictoryRunning);
  EXPECT_TRUE(gm().newGameScrollView->activeSelf());
  RunFrames(30);
  EXPECT_FALSE(gm().coinWinImage->gameObject()->activeSelf());
  EXPECT_EQ(gm().victoryObject->transform()->localScale(), Vector3(0, 0, 0));
  EXPECT_NE(
      AnalyticsLog().find("\"event\":\"complete_puzzle\",\"params\":{\"map_size\":\"10 x 10\"}"),
      std::string::npos)
      << AnalyticsLog();
}

TEST_F(VictoryTest, ABoardOutsideTheTablePaysNothingButStillCelebrates) {
  StartGame(7);
  engine::PlayerPrefs::SetInt("coin", 50);
  PuzzleController& last = AllButOneHome();
  PlaceLast(last);
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(gm().coinText->text, "50");
  EXPECT_TRUE(gm().isVictoryRunning);
  RunFrames(300);
  EXPECT_TRUE(gm().newGameScrollView->activeSelf());
  EXPECT_FALSE(gm().isVictoryRunning);
}

TEST_F(VictoryTest, TheCameraReturnsHomeFirstUnlessItIsThere) {
  StartGame(6);
  PuzzleController& last = AllButOneHome();
  engine::Camera* cam = engine::Camera::main();
  const Vector3 home = cam->transform()->position();
  PlaceLast(last);
  // Already home: the preview starts in the same frame as the last piece.
  EXPECT_TRUE(gm().isShowingPreview);

  TearDown();
  SetUp();
  StartGame(6);
  PuzzleController& last2 = AllButOneHome();
  engine::Camera* cam2 = engine::Camera::main();
  PlaceLast(last2);
  RunFrames(300);  // that victory is over
  cam2->transform()->SetPosition(home + Vector3(0.5f, 0, 0));
  cam2->orthographicSize = 4.0f;
  gm().isShowingPreview = false;
  gm().StartCoroutineWinGame();
  EXPECT_FALSE(gm().isShowingPreview);
  RunFrames(30);
  EXPECT_TRUE(engine::Approximately(cam2->transform()->position(), home));
  EXPECT_FLOAT_EQ(cam2->orthographicSize, 5.0f);
  EXPECT_TRUE(gm().isShowingPreview);
}

TEST_F(VictoryTest, TheRemoteMultiplierScalesTheReward) {
  engine::TestHttpServer server;
  server.Serve("/remote-config.json", R"({"coin_reward_multiply": 3})");
  FireBaseManager::SetRemoteConfigUrl(server.Url("/remote-config.json"));
  StartGame(6);
  for (int i = 0; i < 400 && FireBaseManager::GetCoinReward() != 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RunFrames(1);
  }
  ASSERT_EQ(FireBaseManager::GetCoinReward(), 3);
  engine::PlayerPrefs::SetInt("coin", 0);
  PuzzleController& last = AllButOneHome();
  PlaceLast(last);
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(gm().coinTextWin->text, "30");
  FireBaseManager::SetRemoteConfigUrl("");
  engine::RemoteConfigClient::DefaultInstance().Reset();
}

TEST(RewardTable, BySizeAndMode) {
  const int sizes[] = {36, 64, 100, 121, 144, 400};
  const int normal[] = {10, 20, 30, 40, 50, 60};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(GameManager::BaseReward(sizes[i], false), normal[i]);
    EXPECT_EQ(GameManager::BaseReward(sizes[i], true), 2 * normal[i]);
  }
  EXPECT_EQ(GameManager::BaseReward(49, false), 0);
  EXPECT_EQ(GameManager::BaseReward(25, true), 0);
}

TEST_F(VictoryTest, PausesDuringPlayAndVictorySaveAndLoseNothing) {
  StartGame(6);
  PuzzleController& first = TrayPiece(0);
  DragTo(first, GesturePlanner::HomePivot(first));
  // Pause and resume in quick succession, frames in between or not.
  for (int i = 0; i < 5; ++i) {
    engine_->Pause(true);
    engine_->Pause(false);
    if (i % 2) RunFrames(1);
  }
  DataManager::Instance()->FlushWrites();
  std::ifstream saved(dataDir_ + "/SaveFile.json");
  ASSERT_TRUE(saved.good());
  const std::string text((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_NE(text.find("\"percentFinish\""), std::string::npos);

  // A stop request in the middle of the victory: the board is saved finished, nothing breaks.
  PuzzleController& last = AllButOneHome();
  PlaceLast(last);
  RunFrames(20);
  ASSERT_TRUE(gm().isVictoryRunning);
  engine_->Pause(true);
  RunFrames(5);
  DataManager::Instance()->FlushWrites();
  std::ifstream after(dataDir_ + "/SaveFile.json");
  const std::string done((std::istreambuf_iterator<char>(after)), {});
  EXPECT_NE(done.find("\"percentFinish\":100"), std::string::npos) << done.substr(0, 300);
}

// The victory's pauses, frame by frame: 1 s of real time once the preview is fully shown, then
// 0.8 s and 2 s of game time. Real time runs at twice the game's speed here, so the first wait
// takes 30 frames and the two others 48 and 120.
TEST_F(VictoryTest, TheVictoryWaitsOneRealSecondThenPointEightAndTwoGameSeconds) {
  StartGame(6);
  PuzzleController& last = AllButOneHome();
  PlaceLast(last);
  ASSERT_TRUE(gm().isVictoryRunning);
  int shown = -1, decoration = -1, coins = -1, end = -1;
  for (int frame = 0; frame < 400 && end < 0; ++frame) {
    engine_->Frame(kDt, 2 * kDt);
    if (shown < 0 && gm().previewImage->color.a >= 1.0f) shown = frame;
    if (decoration < 0 && gm().victoryObject->activeSelf()) decoration = frame;
    if (coins < 0 && gm().coinWinImage->gameObject()->activeSelf()) coins = frame;
    if (end < 0 && !gm().isVictoryRunning) end = frame;
  }
  ASSERT_GE(shown, 0);
  ASSERT_GE(end, 0);
  EXPECT_TRUE(gm().puzzleComplete->activeSelf());
  EXPECT_NEAR(decoration - shown, 30, 1);
  EXPECT_NEAR(coins - decoration, 48, 1);
  EXPECT_NEAR(end - coins, 120, 1);
  EXPECT_TRUE(gm().newGameScrollView->activeSelf());
}

// With the camera at home the last piece's own frame shows the preview: the flight home counts
// the piece, and the victory's first steps run inside that count.
TEST_F(VictoryTest, ThePreviewStartsInTheFrameOfTheLastPiece) {
  StartGame(6);
  PuzzleController& last = AllButOneHome();
  std::deque<GesturePlanner::Step> steps;
  ASSERT_TRUE(GesturePlanner::PlanMove(last, GesturePlanner::HomePivot(last), steps));
  bool counted = false;
  while (!steps.empty() && !counted) {
    GesturePlanner::Apply(*engine_, steps.front());
    steps.pop_front();
    RunFrames(1);
    counted = gm().currentScore == gm().totalScore;
    EXPECT_EQ(gm().isShowingPreview, counted);
  }
  ASSERT_TRUE(counted);
  EXPECT_TRUE(gm().isVictoryRunning);
  EXPECT_GT(gm().previewImage->color.a, 0.0f);  // the fade's first step ran too
  // And the piece's release sees it all within its own frame: the counting call itself.
  TearDown();
  SetUp();
  StartGame(6);
  AllButOneHome();
  gm().IncreaseCurrentScore();
  EXPECT_TRUE(gm().isShowingPreview);
}
