// The toolbar and its panels as a player meets them: taps by name on the real scene.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "board/game_config.h"
#include "controls/camera_control.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/music_manager.h"
#include "platform/device/desktop_device.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/palette.h"
#include "services/store_settings.h"
#include "support/game_scene_fixture.h"

using engine::Vector2;
using engine::Vector3;

// Plays the toolbar through a running game scene and reads the outcome back from GameManager's
// public fields, the camera, the tray and PlayerPrefs. A test starts with StartGame, then usually
// OpenExtension, because the lock and its neighbours lie off the screen until the extension has
// slid in. Presses mostly go through TapUi, which finds a node by name. Direct calls to
// GameManager are kept for cases a tap cannot give, such as two presses in one frame. State
// carries over from press to press, and saved choices carry over into the next StartGame, so the
// order of steps within a test matters.
class ToolbarTest : public GameSceneTest {
 protected:
  // Looks the instance up on each call, so no reference is kept across a second StartGame. It
  // dereferences without a check and so needs a started game.
  GameManager& gm() { return *GameManager::Instance(); }
  PlayerController& tray() { return *GameScene::Tray(); }
  bool Shown(const std::string& name) { return engine::GameObject::Find(name).alive(); }
  // The pop-up's text while it is up, or "" when it is not.
  std::string Notification() {
    // The text alone cannot tell whether the pop-up is up, so visibility is tested first. Reading
    // textNotification directly, as the two-presses test does, gives the last message written.
    return gm().popUpNotification->gameObject()->activeInHierarchy() ? gm().textNotification->text
                                                                     : std::string();
  }
  // ASSERT macros return only from this helper, so the calling test carries on after a failure
  // here. At 25 units a frame, the 30 frames cover a slide of up to 750 units.
  void OpenExtension() {
    ASSERT_TRUE(TapUi("InGameButton(6)"));
    RunFrames(30);
    ASSERT_TRUE(gm().isOpenExtension);
    ASSERT_FALSE(gm().isRunningExtensionCour);
  }
  float ExtensionX() { return gm().extensionTransform->localPosition().x; }
  Vector3 CameraAt() { return engine::Camera::main()->transform()->position(); }
  // A one-finger drag across the upper board, where a pan starts.
  void DragBoard() {
    const float w = static_cast<float>(engine_->screenWidth());
    const float h = static_cast<float>(engine_->screenHeight());
    Down({0.3f * w, 0.93f * h});
    RunFrames(1);
    // The finger goes from 0.3 to 0.6 of the width in six moves (0.3 + 0.05 * 6 = 0.6), with a
    // frame after each so the camera control sees a drag and not one jump.
    for (int i = 1; i <= 6; ++i) {
      MoveTo({(0.3f + 0.05f * i) * w, 0.93f * h});
      RunFrames(1);
    }
    Up();
    RunFrames(2);
  }
  // Presses a tray piece and reports whether it was taken, then lets go.
  bool PressTakesTrayPiece() {
    PuzzleController& pc = TrayPiece(1);
    Down(Screen(GesturePlanner::CellCentre(pc)));
    RunFrames(2);
    // Read while the finger is still down, since letting go ends the hold. Raw pointers are
    // compared, so it must be this very piece and not just some piece.
    const bool taken = tray().currClickPuzzle.get() == pc.gameObject().get();
    Up();
    RunFrames(3);
    return taken;
  }
  // Reads the whole log at once; a file that cannot be opened gives an empty string, which makes a
  // later find fail rather than crash.
  std::string AnalyticsLog() {
    std::ifstream in(dataDir_ + "/analytics.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ToolbarTest, EveryPressSaysWhatItDidWordForWord) {
  StartGame(6);
  OpenExtension();
  struct Press {
    const char* node;
    const char* message;  // "": none
  };
  // The rows form one sequence, not separate cases: the second press on a button undoes the first,
  // so reordering or dropping a row changes the message expected of the next.
  const Press presses[] = {
      {"InGameButton(1)", "Lock Screen"},
      {"InGameButton(1)", "Unlock Screen"},
      {"InGameButton(2)", "Change Background"},
      {"InGameButton(2)/close", ""},  // closing the picker says nothing
      {"InGameButton(4)", "Show Preview Image"},
      {"InGameButton(4)", ""},  // nor does hiding the preview
      // No coins and no video to watch: the hint does nothing, and says so all the same.
      {"InGameButton(3)", "Using Hint"},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.node);
    // The previous message must be gone first, otherwise a leftover pop-up could pass for the
    // answer to this press.
    ASSERT_EQ(Notification(), "");
    ASSERT_TRUE(TapUi(p.node));
    EXPECT_EQ(Notification(), p.message);
    // At 60 frames a second 0.8 s is 48 frames, which leaves 42 for the fade.
    RunFrames(90);  // the pop-up's 0.8 s and its fade
  }
  // Each toggle was pressed an even number of times or closed, so all are back where they began.
  // The score of 0 shows that the hint placed no piece.
  EXPECT_FALSE(gm().cameraControl->isLockMoveScreen);
  EXPECT_FALSE(gm().isBackgroundScrollOn);
  EXPECT_FALSE(gm().isShowingPreview);
  EXPECT_EQ(gm().currentScore, 0);
}

TEST_F(ToolbarTest, TheLockStopsPanningAndShowsOnItsIcon) {
  StartGame(6);
  OpenExtension();
  ASSERT_TRUE(TapUi("InGameButton(1)"));
  EXPECT_TRUE(gm().cameraControl->isLockMoveScreen);
  EXPECT_EQ(gm().lockIconButton->sprite, gm().imageLock);
  const Vector3 before = CameraAt();
  DragBoard();
  EXPECT_TRUE(engine::Approximately(CameraAt(), before));
  ASSERT_TRUE(TapUi("InGameButton(1)"));
  EXPECT_EQ(gm().lockIconButton->sprite, gm().imageUnlock);
  // The same drag now has to move the camera. Without this counterpart, the check under the lock
  // would also pass if the drag never panned at all.
  DragBoard();
  EXPECT_FALSE(engine::Approximately(CameraAt(), before));
}

TEST_F(ToolbarTest, WithASecondFingerDownNoToolbarPressDoesAnything) {
  StartGame(6);
  OpenExtension();
  const float w = static_cast<float>(engine_->screenWidth());
  const float h = static_cast<float>(engine_->screenHeight());
  // The resting finger takes pointer 1, leaving pointer 0 free for the presses, as in the mouse
  // press further down.
  engine_->input().PointerDown(1, {0.5f * w, 0.45f * h});  // resting between board and dock
  RunFrames(2);
  for (const char* node : {"InGameButton(6)", "InGameButton(1)", "InGameButton(2)",
                           "InGameButton(3)", "InGameButton(4)", "HomeButton"}) {
    SCOPED_TRACE(node);
    // A true result says only that the tap could be made; the checks below show that it had no
    // effect. The extension starts open here, so a press on its tab that counted would close it.
    ASSERT_TRUE(TapUi(node));
    EXPECT_EQ(Notification(), "");
    EXPECT_TRUE(gm().isOpenExtension);
    EXPECT_FALSE(gm().isRunningExtensionCour);
    EXPECT_FALSE(gm().cameraControl->isLockMoveScreen);
    EXPECT_FALSE(gm().isBackgroundScrollOn);
    EXPECT_FALSE(gm().isShowingPreview);
    EXPECT_FALSE(gm().confirmGoToMenuPanel->activeSelf());
  }
  engine_->input().PointerUp(1);
  RunFrames(2);
  // One finger again, or the mouse: the press counts.
  ASSERT_TRUE(TapUi("InGameButton(1)"));
  EXPECT_TRUE(gm().cameraControl->isLockMoveScreen);
  auto lock = engine::GameObject::Find("InGameButton(1)");
  Vector2 at;
  ASSERT_TRUE(engine::UiScreenCenter(*lock, at));
  // TapUi is not used here because the source has to be the mouse. The lock is on at this point,
  // so finding it off afterwards proves the press was counted.
  engine_->input().PointerDown(0, at, engine::PointerSource::Mouse);
  RunFrames(1);
  Up();
  RunFrames(1);
  EXPECT_FALSE(gm().cameraControl->isLockMoveScreen);
}

TEST_F(ToolbarTest, TheExtensionSlidesByItsWidthAndAPressMeanwhileChangesNothing) {
  StartGame(6);
  // The transform is held under its base type, and the cast is unchecked: it holds only because
  // the extension is a UI object with a RectTransform.
  const float width =
      static_cast<engine::RectTransform*>(gm().extensionTransform.get())->rect().width;
  const float closed = ExtensionX();
  const float arrow = gm().arrowImage->transform()->localEulerAngles().y;
  Vector2 at;
  EXPECT_FALSE(engine::UiScreenCenter(*engine::GameObject::Find("InGameButton(1)"), at))
      << "the lock lies off the screen while closed";
  ASSERT_TRUE(TapUi("InGameButton(6)"));
  ASSERT_TRUE(gm().isOpenExtension);
  ASSERT_TRUE(gm().isRunningExtensionCour);
  // The absolute value accepts either direction of the half turn: 0 to 180 gives 180, and 180 to 0
  // gives -180.
  EXPECT_NEAR(std::fabs(gm().arrowImage->transform()->localEulerAngles().y - arrow), 180, 1e-3f);
  // 25 units a frame.
  float x = ExtensionX();
  RunFrames(1);
  EXPECT_FLOAT_EQ(x - ExtensionX(), 25);
  // A press during the slide: neither the direction nor the arrow changes.
  const float turned = gm().arrowImage->transform()->localEulerAngles().y;
  // Called directly first, then through a tap, so the refusal is shown to sit in the method as
  // well as to hold for the button.
  gm().OpenCloseExtension();
  EXPECT_TRUE(gm().isOpenExtension);
  EXPECT_EQ(gm().arrowImage->transform()->localEulerAngles().y, turned);
  ASSERT_TRUE(TapUi("InGameButton(6)"));
  EXPECT_TRUE(gm().isOpenExtension);
  EXPECT_EQ(gm().arrowImage->transform()->localEulerAngles().y, turned);
  int frames = 0;
  // The cap keeps a slide that never ends from hanging the run; the position check below then
  // fails instead.
  while (gm().isRunningExtensionCour && frames < 100) {
    RunFrames(1);
    ++frames;
  }
  // The slide must land exactly on its width even when that is no multiple of 25. A width of 610,
  // for example, takes 24 full steps and a last one of 10.
  EXPECT_FLOAT_EQ(ExtensionX(), closed - width);
  EXPECT_TRUE(engine::UiScreenCenter(*engine::GameObject::Find("InGameButton(1)"), at));
  EXPECT_LT(at.x, static_cast<float>(engine_->screenWidth()));

  ASSERT_TRUE(TapUi("InGameButton(6)"));
  EXPECT_FALSE(gm().isOpenExtension);
  // The steps needed, rounded up, plus one frame to spare: a width of 610 gives 25 + 1 = 26.
  RunFrames(static_cast<int>(std::ceil(width / 25)) + 1);
  EXPECT_FALSE(gm().isRunningExtensionCour);
  EXPECT_FLOAT_EQ(ExtensionX(), closed);
  // Adding 360 before the remainder folds differences of -360, 0 and 360 all to 0, so a full turn
  // counts as being back at the start.
  EXPECT_NEAR(std::fmod(gm().arrowImage->transform()->localEulerAngles().y - arrow + 360, 360), 0,
              1e-3f);
}

TEST_F(ToolbarTest, APressOnTheExtensionTakesNoPieceLyingUnderIt) {
  StartGame(6);
  // A tray piece laid loose on the board where the extension's tab is, then elsewhere.
  PuzzleController& pc = TrayPiece(0);
  // Takes the piece out of the tray as a drag would, then drops the hold on it. If it stayed the
  // current piece, pressTakes would report it as taken without any press on it.
  tray().OnRegisterCurrentPuzzle(pc.gameObject());
  tray().MovePuzzleOutScroll();
  tray().ResetCurrPuzzle();
  auto layAt = [&](Vector2 screen) {
    const Vector3 w = engine::Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The pivot need not be the cell's centre, so the difference is taken off the target. With the
    // pivot at (1, 2) and the centre at (1.5, 2.5), a target of (3, 4) puts the pivot at (2.5,
    // 3.5). The depth is kept.
    const Vector3 offset = GesturePlanner::CellCentre(pc) - pc.transform()->position();
    pc.transform()->SetPosition({w.x - offset.x, w.y - offset.y, pc.transform()->position().z});
    RunFrames(2);
  };
  auto pressTakes = [&](Vector2 screen) {
    Down(screen);
    RunFrames(2);
    const bool taken = tray().currClickPuzzle.get() == pc.gameObject().get();
    Up();
    RunFrames(3);
    return taken;
  };
  Vector2 tab;
  ASSERT_TRUE(engine::UiScreenCenter(*engine::GameObject::Find("InGameButton(6)"), tab));
  layAt(tab);
  EXPECT_FALSE(pressTakes(tab));
  EXPECT_TRUE(gm().isOpenExtension);  // the press went to the tab
  const Vector2 open(0.5f * engine_->screenWidth(), 0.6f * engine_->screenHeight());
  layAt(open);
  // Shows that the loose piece can be picked up when nothing covers it, so the refusal at the tab
  // comes from the tab.
  EXPECT_TRUE(pressTakes(open));
}

TEST_F(ToolbarTest, ThePreviewFadesInTenFramesAndRefusesPressesWhileItFades) {
  StartGame(6);
  OpenExtension();
  ASSERT_TRUE(TapUi("InGameButton(4)"));
  EXPECT_TRUE(gm().isShowingPreview);
  EXPECT_EQ(gm().previewButtonImage->sprite, gm().previewButtonOn);
  ASSERT_TRUE(TapUi("InGameButton(4)"));  // still fading in
  EXPECT_TRUE(gm().isShowingPreview);
  EXPECT_EQ(gm().previewButtonImage->sprite, gm().previewButtonOn);
  // Eight frames complete the ten-frame fade because the taps above have already run some of it.
  RunFrames(8);
  EXPECT_GE(gm().previewImage->color.a, 1.0f);
  EXPECT_FALSE(gm().isRunningPreviewEffect);
  ASSERT_TRUE(TapUi("InGameButton(4)"));
  EXPECT_FALSE(gm().isShowingPreview);
  EXPECT_EQ(gm().previewButtonImage->sprite, gm().previewButtonOff);
  RunFrames(10);
  EXPECT_LE(gm().previewImage->color.a, 0.0f);
  // A hidden preview is transparent but still active, so its visibility has to be judged by alpha
  // or isShowingPreview, not by activeSelf.
  EXPECT_TRUE(gm().previewImage->gameObject()->activeSelf());
}

TEST_F(ToolbarTest, TheBackgroundPickerStaysOpenAndItsChoiceComesBackNextGame) {
  StartGame(6);
  OpenExtension();
  ASSERT_TRUE(TapUi("InGameButton(2)"));
  EXPECT_TRUE(gm().isBackgroundScrollOn);
  EXPECT_TRUE(Shown("BackgroundScroll"));
  EXPECT_FALSE(Shown("PuzzleScroll"));  // the tray makes way
  EXPECT_EQ(gm().backgroundButtonImage->sprite, gm().backgroundButtonOn);
  // Buttons up to index 7 are tapped below, so eight backgrounds are the least this test can work
  // with.
  ASSERT_GE(gm().backgroundArray.size(), 8u);
  const Vector3 camera = CameraAt();
  DragBoard();
  EXPECT_TRUE(engine::Approximately(CameraAt(), camera)) << "the camera stays while it is open";

  ASSERT_TRUE(TapUi("ChangeBackGroundButton(2)"));
  EXPECT_EQ(gm().backgroundImage->sprite, gm().backgroundArray[2]);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(GameConfig::PREF_BACKGROUND, 0), 2);
  EXPECT_TRUE(gm().isBackgroundScrollOn);
  auto frame = engine::GameObject::Find("ChangeBackGroundButton(2)");
  EXPECT_EQ(frame->GetComponent<engine::Image>()->color, palette::kAccent);
  // Picks another background and then 2 again, so the log has an entry for 7 while the saved
  // choice is still 2 for the next game.
  ASSERT_TRUE(TapUi("ChangeBackGroundButton(7)"));
  ASSERT_TRUE(TapUi("ChangeBackGroundButton(2)"));
  // Matches the exact text of the entry: the index is written as a quoted string, and a change in
  // key order or spacing would break the match.
  EXPECT_NE(AnalyticsLog().find(R"("event":"background_index","params":{"background_index":"7"})"),
            std::string::npos)
      << AnalyticsLog();

  ASSERT_TRUE(TapUi("InGameButton(2)/close"));
  EXPECT_FALSE(gm().isBackgroundScrollOn);
  EXPECT_FALSE(Shown("BackgroundScroll"));
  EXPECT_TRUE(Shown("PuzzleScroll"));
  EXPECT_EQ(gm().backgroundButtonImage->sprite, gm().backgroundButtonOff);

  StartGame(8);
  EXPECT_EQ(gm().backgroundImage->sprite, gm().backgroundArray[2]);
}

TEST_F(ToolbarTest, EachPanelHoldsTheBoardAndWritesItsOwnStateIntoTheSharedFlag) {
  StartGame(6);
  struct Panel {
    const char* opener;
    const char* closer;
    // A pointer to member is resolved against gm() at each use, so the table names the panel
    // without holding a reference to it.
    engine::Ref<engine::GameObject> GameManager::*panel;
  };
  const Panel panels[] = {
      {"SettingButton", "SettingButton/close", &GameManager::settingPanel},
      {"CoinBankButton", "CoinBankButton/close", &GameManager::coinBankPanel},
      {"HomeButton", "InGameButton(5)/close", &GameManager::confirmGoToMenuPanel},
  };
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.opener);
    ASSERT_TRUE(TapUi(p.opener));
    EXPECT_TRUE((gm().*p.panel)->activeSelf());
    EXPECT_TRUE(gm().isSettingOpen);
    EXPECT_FALSE(PressTakesTrayPiece());
    const Vector3 camera = CameraAt();
    DragBoard();
    EXPECT_TRUE(engine::Approximately(CameraAt(), camera));
    ASSERT_TRUE(TapUi(p.closer));
    EXPECT_FALSE((gm().*p.panel)->activeSelf());
    EXPECT_FALSE(gm().isSettingOpen);
    // Closing the confirmation must leave the player in the game and not go to the menu.
    EXPECT_EQ(engine_->activeScene()->name(), "Gameplay");
  }
  EXPECT_TRUE(PressTakesTrayPiece());

  // One flag for all: closing the bank over the settings clears it while the settings show.
  gm().SettingButton();
  gm().OpenCoinBankButton();
  EXPECT_TRUE(gm().isSettingOpen);
  // The same method opens and closes the bank, and each call writes the bank's new state into the
  // flag: true on opening, now false.
  gm().OpenCoinBankButton();
  EXPECT_FALSE(gm().isSettingOpen);
  // The flag therefore does not tell whether the settings are showing; code that needs to know
  // that must ask the panel.
  EXPECT_TRUE(gm().settingPanel->activeSelf());
}

TEST_F(ToolbarTest, TheSoundSwitchesAreCrossedAndTheirClickIsHeardOnlyWithEffectsOn) {
  StartGame(6);
  auto mm = MusicManager::Instance();
  ASSERT_TRUE(mm.alive());
  // The taps below toggle, so the expected states hold only if both switches start on.
  ASSERT_TRUE(mm->isSFXOn && mm->isMusicOn);
  ASSERT_TRUE(TapUi("SettingButton"));
  // Counted after the settings have opened, so a sound from that tap is not mistaken for the
  // switch's own click.
  const int pops = mm->effectsPlayed(SoundEffect::POP_UP);
  // The effects' switch is MusicButton: off, silently.
  ASSERT_TRUE(TapUi("MusicButton"));
  EXPECT_FALSE(mm->isSFXOn);
  EXPECT_TRUE(mm->isMusicOn);
  EXPECT_EQ(gm().musicButtonImg->sprite, gm().musicOff);
  EXPECT_EQ(mm->effectsPlayed(SoundEffect::POP_UP), pops);
  // On again, and its own click is heard.
  ASSERT_TRUE(TapUi("MusicButton"));
  EXPECT_TRUE(mm->isSFXOn);
  EXPECT_EQ(gm().musicButtonImg->sprite, gm().musicOn);
  EXPECT_EQ(mm->effectsPlayed(SoundEffect::POP_UP), pops + 1);
  // The music's switch is SoundEffectButton.
  ASSERT_TRUE(TapUi("SoundEffectButton"));
  EXPECT_FALSE(mm->isMusicOn);
  EXPECT_TRUE(mm->isSFXOn);
  EXPECT_EQ(gm().soundButtonImg->sprite, gm().soundOff);
  EXPECT_EQ(mm->effectsPlayed(SoundEffect::POP_UP), pops + 2);
  // The default of 1 differs from the expected 0, so a value that was never saved would fail here.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("isMusicOn", 1), 0);

  // The next game shows the switches as they were left.
  StartGame(6);
  EXPECT_EQ(gm().soundButtonImg->sprite, gm().soundOff);
  EXPECT_EQ(gm().musicButtonImg->sprite, gm().musicOn);
}

TEST_F(ToolbarTest, TheSettingsOpenThePolicyPageAndTheRateUsPanel) {
  StartGame(6);
  ASSERT_TRUE(TapUi("SettingButton"));
  ASSERT_TRUE(TapUi("PolicyButton"));
  engine::DesktopDevice* device = engine::CurrentDesktopDevice();
  ASSERT_NE(device, nullptr);
  // Checked before back(), which must not be called on an empty list.
  ASSERT_FALSE(device->requests().empty());
  EXPECT_EQ(device->requests().back().text, StoreSettings::PrivacyPolicy());

  ASSERT_TRUE(TapUi("RateAppButton"));
  EXPECT_TRUE(gm().rateAppPanel->activeSelf());
  EXPECT_TRUE(Shown("StartRateButton(5)"));
  ASSERT_TRUE(TapUi("RateAppButton/close"));
  EXPECT_FALSE(gm().rateAppPanel->activeSelf());
  // The rate-us panel leaves the flag to the settings under it.
  EXPECT_TRUE(gm().isSettingOpen);
  EXPECT_TRUE(gm().settingPanel->activeSelf());
}

TEST_F(ToolbarTest, DuringTheVictoryThePreviewWaitsForTheVictorysFadeAndTheVictoryEnds) {
  // Set before the game starts so that the hint used later can be paid for; its price is 10.
  engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, 100);
  StartGame(6);
  OpenExtension();
  ASSERT_TRUE(TapUi("InGameButton(4)"));
  RunFrames(12);
  ASSERT_GE(gm().previewImage->color.a, 1.0f);
  PuzzleController& last = TrayPiece(0);
  // With a single piece left, the hint has no other choice and its placement must finish the
  // board.
  AllHomeBut({&last});
  // The player starts hiding the picture; the hint places the last piece meanwhile.
  ASSERT_TRUE(TapUi("InGameButton(4)"));
  ASSERT_FALSE(gm().isShowingPreview);
  ASSERT_TRUE(TapUi("InGameButton(3)"));
  ASSERT_TRUE(gm().isVictoryRunning);
  // The victory overrides the hiding under way: the flag and the button go back to on, although
  // the player had just switched them off.
  EXPECT_TRUE(gm().isShowingPreview);
  EXPECT_EQ(gm().previewButtonImage->sprite, gm().previewButtonOn);
  // While the victory fades the picture in, the button waits as for its own fade.
  ASSERT_TRUE(TapUi("InGameButton(4)"));
  EXPECT_TRUE(gm().isShowingPreview);
  int frames = 0;
  // Bounded at 900 frames, 15 s at 60 a second, so that a stuck victory ends in the message below
  // instead of a hang.
  while (gm().isVictoryRunning && frames < 900) {
    RunFrames(1);
    ++frames;
  }
  EXPECT_FALSE(gm().isVictoryRunning) << "the victory never ended";
  EXPECT_TRUE(gm().newGameScrollView->activeSelf());
  EXPECT_GE(gm().previewImage->color.a, 1.0f);
  // Afterwards the toolbar works as ever, and the hint has nothing left to do.
  ASSERT_TRUE(TapUi("InGameButton(4)"));
  EXPECT_FALSE(gm().isShowingPreview);
  const int coins = engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0);
  EXPECT_EQ(coins, 100 - 10 + 10);  // the hint's price out, a 6 x 6 board's reward in
  ASSERT_TRUE(TapUi("InGameButton(3)"));
  // A hint with no piece left to place costs nothing, though the pop-up still appears.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0), coins);
  EXPECT_EQ(Notification(), "Using Hint");
}

TEST_F(ToolbarTest, TwoPressesInOneFrameFollowTheRules) {
  StartGame(6);
  // One finger resting between the board and the dock: the presses below count.
  Down({0.5f * engine_->screenWidth(), 0.45f * engine_->screenHeight()});
  RunFrames(1);
  const float arrow = gm().arrowImage->transform()->localEulerAngles().y;
  const float closed = ExtensionX();
  const float width =
      static_cast<engine::RectTransform*>(gm().extensionTransform.get())->rect().width;
  // The method is called directly because both presses must arrive with no frame between them, so
  // the refusal has to come from state set within the first call.
  gm().InGameButton(6);
  gm().InGameButton(6);  // the slide has begun: refused
  EXPECT_TRUE(gm().isOpenExtension);
  EXPECT_NEAR(std::fabs(gm().arrowImage->transform()->localEulerAngles().y - arrow), 180, 1e-3f);
  gm().InGameButton(4);
  gm().InGameButton(4);  // the fade has begun: refused
  EXPECT_TRUE(gm().isShowingPreview);
  gm().InGameButton(1);
  gm().InGameButton(1);  // each press toggles
  // Unlike the slide and the fade, the lock has no running effect to refuse a second press, so two
  // presses cancel out and the last message stands.
  EXPECT_FALSE(gm().cameraControl->isLockMoveScreen);
  EXPECT_EQ(gm().textNotification->text, "Unlock Screen");
  gm().InGameButton(5);
  gm().InGameButton(5);
  EXPECT_FALSE(gm().confirmGoToMenuPanel->activeSelf());
  EXPECT_FALSE(gm().isSettingOpen);
  Up();
  RunFrames(30);
  EXPECT_FLOAT_EQ(ExtensionX(), closed - width);  // slid once, all the way
  EXPECT_FALSE(gm().isRunningExtensionCour);
  EXPECT_GE(gm().previewImage->color.a, 1.0f);
}
