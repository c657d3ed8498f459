// Full-screen adverts over the real scenes: what the player's fingers do to the game under them.
#include <gtest/gtest.h>

#include "controls/player_controller.h"
#include "game/game_scene.h"
#include "platform/render/camera.h"
#include "platform/services/ad_network.h"
#include "platform/services/ad_overlay.h"
#include "platform/ui/event_system.h"
#include "support/menu_fixture.h"

using engine::Vector2;
using engine::Vector3;

// The menu's scenes with a served picture pack, for the start that loads the game.
class AdOverlaySceneTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    ads_.online = true;
    MenuSceneTest::SetUp();
  }
  engine::AdNetwork& network() { return *engine_->module<engine::AdNetwork>(); }
  // An interstitial loaded as the game's advert code would load it, ready to show.
  std::shared_ptr<engine::InterstitialAd> LoadInterstitial() {
    auto ad = network().CreateInterstitial("i");
    ad->onClosed = [this] { ++closed; };
    ad->Load();
    RunFrames(static_cast<int>(network().settings().loadDelaySeconds * 60) + 1);
    EXPECT_TRUE(ad->loaded());
    return ad;
  }
  // Runs until the close is offered, as a player waits for it, and taps it as a script does.
  void WaitAndClose() {
    for (int f = 0; f < 400 && !engine::GameObject::Find("AdClose"); ++f) RunFrames(1);
    auto close = engine::GameObject::Find("AdClose");
    ASSERT_TRUE(close);
    Vector2 at;
    ASSERT_TRUE(engine::UiScreenCenter(*close, at));
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(2);
    EXPECT_EQ(network().screen().kind, engine::AdScreen::Kind::None);
    EXPECT_EQ(closed, 1);
  }
  Vector3 CameraAt() { return engine::Camera::main()->transform()->position(); }

  int closed = 0;
};

// A piece in the hand when the advert comes is let go where it is; the fingers during the advert
// and the tap that closes it move nothing; then the board is the player's again.
TEST_F(AdOverlaySceneTest, AHeldPieceIsLetGoAndNothingUnderTheAdvertMoves) {
  StartGame(6);
  auto ad = LoadInterstitial();
  PuzzleController& pc = TrayPiece(2);
  const Vector2 press = Screen(GesturePlanner::CellCentre(pc));
  Down(press);
  RunFrames(1);
  for (int i = 1; i <= 6; ++i) {
    MoveTo({press.x, press.y + 200.0f * i});
    RunFrames(1);
  }
  RunFrames(10);
  ASSERT_TRUE(pc.isHeld);
  ASSERT_FALSE(pc.isInScroll);

  ASSERT_TRUE(ad->Show("test"));
  RunFrames(2);
  EXPECT_FALSE(pc.isHeld) << "let go when the advert took the finger";
  EXPECT_FALSE(GameScene::Tray()->currClickPuzzle);
  const Vector3 rest = pc.transform()->position(), camera = CameraAt();
  const int inTray = board().contentPuzzleScroll->childCount();

  // The finger goes on and lifts; then a drag over the piece and a drag on the felt.
  MoveTo({press.x + 300, press.y + 600});
  RunFrames(3);
  Up();
  RunFrames(2);
  for (const Vector2 from : {Screen(rest), Vector2(540, 1600)}) {
    Down(from);
    RunFrames(1);
    for (int i = 1; i <= 6; ++i) {
      MoveTo(from + Vector2(40.0f * i, -60.0f * i));
      RunFrames(1);
    }
    Up();
    RunFrames(2);
  }
  EXPECT_FALSE(pc.isHeld);
  EXPECT_EQ(pc.transform()->position(), rest);
  EXPECT_EQ(CameraAt(), camera);

  WaitAndClose();
  EXPECT_FALSE(pc.isHeld);
  EXPECT_EQ(pc.transform()->position(), rest);
  EXPECT_EQ(CameraAt(), camera);
  EXPECT_EQ(board().contentPuzzleScroll->childCount(), inTray);

  const Vector3 target = rest + Vector3(0.6f, -0.8f, 0);
  DragTo(pc, target);
  EXPECT_GT(engine::Distance(Vector2(pc.transform()->position()), Vector2(rest)), 0.5f)
      << "the piece follows the finger again";
}

// The advert shown as the menu's start loads the game: the game scene comes up under it and
// hears nothing of the touches until it is closed.
TEST_F(AdOverlaySceneTest, TheAdvertKeepsTheTouchesWhileTheGameSceneLoadsUnderIt) {
  OpenMenu();
  ASSERT_TRUE(RunUntil([&] { return CardsReady(); }));
  ASSERT_TRUE(Tap("MainScrollViewButton(0)"));
  auto ad = LoadInterstitial();
  auto start = engine::GameObject::Find("StartButton");
  ASSERT_TRUE(start);
  Vector2 at;
  ASSERT_TRUE(engine::UiScreenCenter(*start, at));
  Down(at);
  RunFrames(1);
  ASSERT_TRUE(ad->Show("menu"));
  Up();  // the choice was made as the advert came
  RunFrames(3);
  ASSERT_EQ(engine_->activeScene()->name(), "Gameplay");
  ASSERT_TRUE(RunUntil([&] { return !board().defaultPieces.empty(); }));
  ASSERT_TRUE(engine::GameObject::Find("AdScreen"));

  const int inTray = board().contentPuzzleScroll->childCount();
  PuzzleController& pc = TrayPiece(1);
  const Vector3 slot = pc.transform()->position();
  const Vector2 press = Screen(GesturePlanner::CellCentre(pc));
  Down(press);
  RunFrames(1);
  for (int i = 1; i <= 6; ++i) {
    MoveTo({press.x, press.y + 200.0f * i});
    RunFrames(1);
  }
  Up();
  RunFrames(2);
  EXPECT_EQ(board().contentPuzzleScroll->childCount(), inTray);
  EXPECT_EQ(pc.transform()->position(), slot);
  EXPECT_EQ(board().outScrollPuzzle, 0);

  WaitAndClose();
  Down(press);
  RunFrames(1);
  for (int i = 1; i <= 6; ++i) {
    MoveTo({press.x, press.y + 200.0f * i});
    RunFrames(1);
  }
  RunFrames(10);
  Up();
  RunFrames(2);
  EXPECT_EQ(board().contentPuzzleScroll->childCount(), inTray - 1) << "pulled out, now";
}
