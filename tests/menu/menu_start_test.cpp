// The way from a chosen picture to the game scene, as a player meets it in the real menu: the
// difficulty and continue panels, the start button with its spinner and lock, and the
// scene-load routine's give-ups on a bad network.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "game/game_scene.h"
#include "menu/continue_panel.h"
#include "menu/difficult_selection_ui.h"
#include "menu/picture_scene_load.h"
#include "picture_gate.h"
#include "platform/device/desktop_device.h"
#include "platform/net/network_reachability.h"
#include "platform/services/ad_network.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "puzzle/state_dump.h"
#include "support/menu_fixture.h"

using nlohmann::json;

namespace {

// Fixture for the way from a chosen picture to a running board. Each test starts with the menu
// open, chooses a picture through ChooseTodaysCard or ChooseTile, presses buttons by name, then
// steps frames until InGame() holds or a toast appears. What the menu hands to the game is read
// from pass(); what the game made of it is read from board().
class MenuStartTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    OpenMenu();
  }
  PassInformation& pass() { return *PassInformation::Instance(); }
  // Looked up at each call rather than kept, so the helpers follow the current menu after a test
  // has opened it again.
  DifficultSelectionUI& panel() { return *menu().difficultSelectionScript; }
  bool Locked() { return menu().isLoadingTexture; }
  // What the start button shows: its caption, or the spinner.
  bool SpinnerShown() { return Shown("LoadingProgress") && !Shown("StartImage"); }
  // Presses the slider where step `step` lies.
  void Step(int step) {
    auto slider = engine::GameObject::Find("ChangeImagePuzzlePreviewLine");
    engine::Vector2 at;
    ASSERT_TRUE(engine::UiScreenCenter(*slider, at));
    // The handle's range, one canvas unit a pixel on the 1080 x 2400 screen.
    const float width =
        static_cast<engine::RectTransform*>(slider->transform()->Find("HandleArea"))->rect().width;
    // The six steps lie evenly over the handle's range with five gaps between them, and `at`
    // starts at its centre. Step 1 gives -0.5 of the width (the left end), step 4 gives 3/5 - 0.5
    // = +0.1, and step 6 gives +0.5 (the right end).
    at.x += width * ((step - 1) / 5.0f - 0.5f);
    // Press and release each get a frame of their own, so the event system meets them as two
    // separate states of the finger.
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(1);
  }
  // A gallery tile's choice: its thumbnail, its catalogue link, then the preview download.
  void ChooseTile(const std::string& link) {
    // ChoosePicture alone leaves the preview as the tile's thumbnail; the download is a separate
    // call. The test of the failure picture depends on this and calls only the first half.
    ChoosePicture(*Thumbnail(), link);
    menu().DownloadTexture();
    RunFrames(1);
  }
  // The preview download has ended (pictures of the pack are made on their first request).
  void WaitForPreview() {
    // A download that has stopped may also have failed, so the width is checked as well: 1280 is
    // the full size. A failed ASSERT in a helper like this one leaves the helper only, and the
    // calling test runs on.
    ASSERT_TRUE(RunUntil([&] { return !menu().queueDownload.running(); }));
    ASSERT_EQ(panel().GetImagePreview()->width, 1280);
  }
  // The wait matters: a card whose picture has not arrived only makes its sound and logs, and no
  // panel would open.
  void ChooseTodaysCard() {
    ASSERT_TRUE(RunUntil([&] { return CardsReady(); }));
    ASSERT_TRUE(Tap("MainScrollViewButton(0)"));
    ASSERT_TRUE(Shown("DifficultSelectionPanel"));
  }
  // The game scene's first frame has run: the board is built.
  bool InGame() {
    // The scene's name alone is not enough, as the board is built in the scene's first frame. The
    // null check must stand before the look at the pieces.
    return Scene() == "Gameplay" && GameScene::Board() &&
           !GameScene::Board()->defaultPieces.empty();
  }
  int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
  // 1200 frames at 60 a second. The time-out tests count in frames, so their limits do not depend
  // on the speed of the machine.
  static constexpr int kTimeOutFrames = 20 * 60;  // the remote default, 20 s of frames
};

}  // namespace

// Sets the slider by position and checks that the row count, the step, the grid sprite and the
// caption agree. The steps come out of order, so every press moves the handle to a new place
// instead of passing on a value left from the step before.
TEST_F(MenuStartTest, TheSliderGivesSixSizesAndShowsEachOnesGrid) {
  ChooseTodaysCard();
  struct Case {
    int step, rows;
    // The two escaped bytes are the UTF-8 form of the middle dot. The space after them also ends
    // the hex escape, which would otherwise swallow a digit that followed directly.
    const char* words;
  } cases[] = {{1, 6, "6 x 6  \xC2\xB7  36 pieces"},     {4, 11, "11 x 11  \xC2\xB7  121 pieces"},
               {6, 20, "20 x 20  \xC2\xB7  400 pieces"}, {2, 8, "8 x 8  \xC2\xB7  64 pieces"},
               {5, 12, "12 x 12  \xC2\xB7  144 pieces"}, {3, 10, "10 x 10  \xC2\xB7  100 pieces"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Step(c.step);
    EXPECT_EQ(panel().GetRowNumber(), c.rows);
    EXPECT_EQ(panel().piecesMode, c.step);
    // Steps count from 1 and the sprites from 0, so step 4 shows puzzlePreviewLine[3].
    EXPECT_EQ(panel().puzzlePreviewLineImage->sprite, panel().puzzlePreviewLine[c.step - 1]);
    EXPECT_EQ(TextOf("SizeText"), c.words);
  }
  // Steps outside 1 to 6 give 0 rows rather than the nearest valid size.
  for (int outside : {0, 7, -1}) EXPECT_EQ(DifficultSelectionUI::RowsOfStep(outside), 0);
  // The numbers under the track take a press too: the one tapped is the size.
  for (int step : {1, 6, 2}) {
    engine::Vector2 at;
    auto label = engine::GameObject::Find("Step" + std::to_string(step));
    ASSERT_TRUE(label && engine::UiScreenCenter(*label, at));
    Down(at);
    RunFrames(1);
    Up();
    RunFrames(1);
    EXPECT_EQ(panel().GetRowNumber(), DifficultSelectionUI::RowsOfStep(step));
  }
}

// The card already holds a full-size picture, so the preview takes that very texture and counts as
// loaded without a wait. The link handed over stays in the catalogue's thumbnail form, although
// the picture on the board is 1280 wide.
TEST_F(MenuStartTest, AFeatureCardStartsItsOwnPictureInTheGame) {
  ChooseTodaysCard();
  const engine::TexturePtr card = menu().todayChoiceImg->texture;
  EXPECT_EQ(panel().GetImagePreview(), card) << "the card's picture in the preview";
  EXPECT_TRUE(menu().isLoadingNewTextureDone);
  EXPECT_EQ(pass().contentLink, menu().todayHandOffLink);
  EXPECT_FALSE(pass().isLoad);
  const std::string link = menu().todayHandOffLink;
  EXPECT_NE(link.find("-Thumbnail"), std::string::npos) << "the catalogue's own form";
  Step(4);
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(board().size, engine::Vector2(11, 11));
  EXPECT_FALSE(board().isRotatingMode);
  EXPECT_EQ(board().contentLink, link);
  ASSERT_TRUE(board().image);
  EXPECT_EQ(board().image->width, 1280);
  const auto events = Events();
  const auto at = std::find(events.begin(), events.end(), "level_pieces=11 x 11");
  ASSERT_NE(at, events.end());
  // Guards the two reads past `at` below. The three events must follow one another directly: size,
  // mode, start.
  ASSERT_GE(events.end() - at, 3);
  EXPECT_EQ(*(at + 1), "game_mode=normal_mode");
  EXPECT_EQ(*(at + 2), "on_btn_clicked_start_game");
}

// The gate holds the "slow" picture back until Open(), which keeps the menu in its locked state
// for as long as the test needs. The slider is never moved, so the board comes out at its starting
// step, 10 x 10.
TEST_F(MenuStartTest, WhileTheGameIsPreparedStartAndTheCloseDoNothing) {
  PictureGate gate;
  ChooseTile(gate.Link("slow", 1280));
  ASSERT_TRUE(Shown("DifficultSelectionPanel"));
  // Counted before the first press, so the later comparison covers all three taps: the start
  // button makes no pop-up sound either.
  const int pops = PopUps();
  ASSERT_TRUE(Tap("StartButton"));
  EXPECT_TRUE(Locked());
  EXPECT_TRUE(SpinnerShown());
  EXPECT_EQ(BuildStateDump()["menu"]["isLoadingTexture"], true);
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(Tap("OpenClosePuzzleDifficultSelection"));
  EXPECT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_EQ(PopUps(), pops) << "the close does nothing, not even its sound";
  EXPECT_FALSE(menu().difficultyControls->interactable) << "nor does the slider";
  const auto events = Events();
  EXPECT_EQ(Count(events, "level_pieces=10 x 10"), 1);
  EXPECT_EQ(Count(events, "on_btn_clicked_start_game"), 1);
  EXPECT_TRUE(RunUntil([&] { return gate.Hits("slow") == 1; }, 5));
  // Ten more frames give a second request, had the second press caused one, time to reach the
  // gate.
  RunFrames(10);
  EXPECT_EQ(gate.Hits("slow"), 1) << "one download";
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(board().size, engine::Vector2(10, 10));
  EXPECT_EQ(board().contentLink, gate.Link("slow", 1280));
}

// Offline, a start whose preview is not yet full size gives up within two frames, without waiting
// for the time-out, and unlocks the button. The second half shows that the network is needed for
// the download only, not for the start itself.
TEST_F(MenuStartTest, OfflineTheStartSaysSoAtOnceAndWorksAgain) {
  PictureGate gate;
  engine::NetworkReachability::ForceOffline(true);
  ChooseTile(gate.Link("slow", 1280));
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(Tap("StartButton"));
    RunFrames(2);
    // Toasts() still lists messages that have left the screen, so the second press expects two
    // copies of the text.
    EXPECT_EQ(Toasts(), std::vector<std::string>(press, "No internet connection!"));
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(SpinnerShown());
    EXPECT_TRUE(Shown("StartImage"));
    EXPECT_EQ(Scene(), "MainMenu");
    // Lets the toast's time on screen run out before the next press.
    RunFrames(static_cast<int>(engine::ToastQueue::kShortSeconds * 60) + 2);
  }
  // A full-size picture already in the preview goes on without the network.
  gate.Open();
  // The tile is not chosen again: once the gate is open and the network is back, the preview fills
  // by itself. Only then is the network cut a second time.
  engine::NetworkReachability::ForceOffline(false);
  ASSERT_TRUE(RunUntil([&] { return !menu().queueDownload.running(); }));
  ASSERT_EQ(panel().GetImagePreview()->width, 1280);
  engine::NetworkReachability::ForceOffline(true);
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
}

// A time-out ends the wait of the start button but not the download, so a retry joins the one
// still running and the gate counts a single hit throughout.
TEST_F(MenuStartTest, AStalledDownloadTimesOutAndARetryWaitsForTheSameOne) {
  PictureGate gate;
  ChooseTile(gate.Link("slow", 1280));
  ASSERT_TRUE(Tap("StartButton"));
  // Checks both sides of the limit: nothing has happened after 1190 frames, and the toast is there
  // after 1202.
  RunFrames(kTimeOutFrames - 10);
  EXPECT_TRUE(Toasts().empty());
  EXPECT_TRUE(Locked());
  RunFrames(12);
  EXPECT_EQ(Toasts(), std::vector<std::string>{"Failed to load. Retry"});
  EXPECT_FALSE(Locked());
  EXPECT_FALSE(SpinnerShown());
  EXPECT_TRUE(menu().queueDownload.running()) << "the download goes on";
  // The retry starts no second download, and its timer starts again.
  RunFrames(kTimeOutFrames / 2);
  ASSERT_TRUE(Tap("StartButton"));
  // 600 frames before the retry and 600 after it make 1200 since the time-out. A timer that ran on
  // from there would have brought a second toast by now; one begun at the retry is only half way.
  RunFrames(kTimeOutFrames / 2);
  EXPECT_EQ(Toasts().size(), 1u);
  EXPECT_TRUE(Locked());
  EXPECT_EQ(gate.Hits("slow"), 1);
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(Toasts().size(), 1u);
  EXPECT_EQ(board().image->width, 1280);
}

// Unlike a stalled download, one that has failed is over, so each start must ask the server again.
// The hits for each kind go 1 for the tile, then 2 and 3 for the two presses.
TEST_F(MenuStartTest, AMissingPictureOrAPageThatIsNoneGiveUpAtOnceAndARetryDownloadsAgain) {
  PictureGate gate;
  for (const char* kind : {"missing", "text"}) {
    SCOPED_TRACE(kind);
    // Cleared for each kind, so that front() below cannot be a message left by the kind before.
    device().toasts().Clear();
    ChooseTile(gate.Link(kind, 1280));
    // The tile's own download fails first; each start then downloads again and gives up.
    ASSERT_TRUE(RunUntil([&] { return menu().PreviewDownloadFailed(); }));
    EXPECT_EQ(gate.Hits(kind), 1);
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE(press);
      ASSERT_TRUE(Tap("StartButton"));
      ASSERT_TRUE(RunUntil([&] { return !Locked(); }));
      RunFrames(1);
      EXPECT_EQ(Toasts().front(), "Failed to load. Retry");
      EXPECT_FALSE(SpinnerShown());
      EXPECT_EQ(gate.Hits(kind), 1 + press) << "a failed download is tried again";
    }
    EXPECT_EQ(Scene(), "MainMenu");
    // The close works only while the menu is unlocked; it also clears the way for the next kind.
    ASSERT_TRUE(Tap("OpenClosePuzzleDifficultSelection"));
  }
}

// The failure picture is made 1280 wide on purpose: by its width it would pass for a finished
// download. Catalogue and tile share the same texture object, and no download is started that
// could replace it in the preview.
TEST_F(MenuStartTest, AFullSizeFailurePictureIsNeverHandedOverAsABoard) {
  auto failure = engine::Texture::Solid(1280, 1280, 0x404040ffu);
  ImageLinkManager::Instance()->failedToLoadImage = failure;
  auto tile = Thumbnail();
  tile->texture = failure;
  ChoosePicture(*tile, ThumbnailLink("ArtAsset", 9));
  ASSERT_TRUE(Tap("StartButton"));
  RunFrames(2);
  EXPECT_EQ(Toasts(), std::vector<std::string>{"Failed to load. Retry"});
  EXPECT_FALSE(Locked()) << "the start button is the player's again";
  EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(MenuStartTest, AFinishedSavedPictureIsPlayedAgainInItsSlotAtTheSlidersSize) {
  const std::string link = ThumbnailLink("CityAsset", 4);
  // Another board is saved first, so the tested one lies in slot 1 and cannot be mistaken for a
  // slot number left at 0.
  SaveBoard(ThumbnailLink("CityAsset", 3), false);
  SaveBoard(link, true, 8, true);
  ChooseTile(link);
  WaitForPreview();
  ASSERT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_FALSE(Shown("ContinueProgressPanel"));
  const json handoff = BuildStateDump()["menu"]["handoff"];
  // isLoad and isNewGame are both true here: the saved slot is used again, but the board in it
  // starts from the beginning.
  EXPECT_EQ(handoff["isLoad"], true);
  EXPECT_EQ(handoff["slotNumber"], 1);
  EXPECT_EQ(handoff["isNewGame"], true);
  EXPECT_EQ(handoff["isIncompletedMode"], false);
  EXPECT_EQ(handoff["rowNumber"], 8);
  EXPECT_EQ(handoff["isRotatingGameMode"], true);
  Step(1);
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(board().size, engine::Vector2(6, 6)) << "the slider's rows replace the slot's";
  EXPECT_TRUE(board().isRotatingMode) << "the slot's mode, the toggle untouched";
  EXPECT_EQ(board().slotIndex, 1);
}

// Walks through the hand-off as the two panels open and close over each other. The saved board has
// 8 rows and rotation on, while the toggle starts off, so the rotation flag tells whose settings
// are in force at each step.
TEST_F(MenuStartTest, AnUnfinishedSavedPictureOffersToContinueOrStartAgain) {
  const std::string link = ThumbnailLink("CityAsset", 5);
  SaveBoard(link, false, 8, true);
  ChooseTile(link);
  ASSERT_TRUE(Shown("ContinueProgressPanel"));
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));
  EXPECT_EQ(pass().isIncompletedMode, true);
  // A new game: the difficulty panel over the continue panel, the toggle's rotation.
  ASSERT_TRUE(Tap("NewGameButton"));
  ASSERT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_TRUE(pass().isNewGame);
  EXPECT_FALSE(pass().isRotatingGameMode);
  EXPECT_EQ(BuildStateDump()["menu"]["panels"],
            json::array({"difficultSelectionPanel", "continueProgressPanel"}));
  // Closed again: back to the resume choice.
  ASSERT_TRUE(Tap("OpenClosePuzzleDifficultSelection"));
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));
  // Closing the difficulty panel must undo everything the new game changed, or a Continue pressed
  // next would start from the toggle's rotation or as a new game.
  EXPECT_TRUE(pass().isLoad);
  EXPECT_EQ(pass().slotNumber, 0);
  EXPECT_EQ(pass().rowNumber, 8);
  EXPECT_TRUE(pass().isRotatingGameMode);
  EXPECT_FALSE(pass().isNewGame);
  // Closing the continue panel forgets the slot.
  ASSERT_TRUE(Tap("OpenContinueProgress"));
  EXPECT_FALSE(pass().isLoad);
  // -1 stands for no slot, since 0 is a valid one.
  EXPECT_EQ(pass().slotNumber, -1);
  EXPECT_EQ(BuildStateDump()["menu"]["panels"], json::array());
  // Chosen again and started anew with the toggle on.
  ChooseTile(link);
  WaitForPreview();
  ASSERT_TRUE(Tap("NewGameButton"));
  ASSERT_TRUE(Tap("RotateButton"));
  EXPECT_TRUE(Shown("EnableRotate"));
  EXPECT_FALSE(Shown("DisableRotate"));
  Step(2);
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(board().size, engine::Vector2(8, 8));
  EXPECT_TRUE(board().isRotatingMode);
  // The new game takes over the slot of the board it replaces.
  EXPECT_EQ(board().slotIndex, 0);
}

// Continue differs from start in two ways: it takes no lock and has no time-out, so it waits for
// the picture as long as needed. Both presses are therefore accepted and logged, yet only one
// board may come of them.
TEST_F(MenuStartTest, ContinueResumesTheSlotWithoutALockAndASecondPressLoadsItOnce) {
  PictureGate gate;
  const std::string link = gate.Link("slow", 1280);
  SaveBoard(link, false, 6);
  ChooseTile(link);
  ASSERT_TRUE(Shown("ContinueProgressPanel"));
  ASSERT_TRUE(Tap("ContinueButton"));
  ASSERT_TRUE(Tap("ContinueButton"));
  EXPECT_FALSE(Locked());
  EXPECT_FALSE(Shown("LoadingProgress"));
  // Ten frames past the limit at which a start would have given up.
  RunFrames(kTimeOutFrames + 10);
  EXPECT_TRUE(Toasts().empty()) << "no time-out on the way back to a saved board";
  EXPECT_EQ(Count(Events(), "on_btn_clicked_start_game"), 2);
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  int loads = 0;
  // Counts the boards over all of the engine's objects, as GameScene::Board() gives only one and
  // would hide a second. Objects already destroyed are left out.
  for (const auto& go : engine_->objects())
    loads += !go->IsDestroyed() && go->GetComponent<PuzzleGenerator>() ? 1 : 0;
  EXPECT_EQ(loads, 1) << "one board";
  RunFrames(5);
  EXPECT_EQ(board().slotIndex, 0);
  EXPECT_TRUE(board().isLoad);
  EXPECT_EQ(board().size, engine::Vector2(6, 6));
}

// A saved board is found by its picture's link, not by the card or the day it was started from.
// The card hands over the catalogue's own link, so the gallery tile with the same link leads to
// the same slot.
TEST_F(MenuStartTest, APuzzleLeftYesterdayGoesOnFromItsTileToday) {
  ChooseTodaysCard();
  const std::string link = menu().todayHandOffLink;
  Step(1);
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  ASSERT_TRUE(GoHome());
  ASSERT_EQ(Scene(), "MainMenu");
  RunFrames(1);
  // The next day the card shows another picture; the one left shows in its gallery tile.
  engine::LocalClock::OverrideToday(engine::LocalDate{2024, 3, 6});
  OpenMenu();
  EXPECT_NE(menu().todayHandOffLink, link);
  ChooseTile(link);
  ASSERT_TRUE(Shown("ContinueProgressPanel"));
  ASSERT_TRUE(Tap("ContinueButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_TRUE(board().isLoad);
  EXPECT_EQ(board().contentLink, link);
  // Continuing goes on in the existing slot and adds none.
  EXPECT_EQ(DataManager::Instance()->saveFile.saveSlotList.size(), 1u);
}

TEST_F(MenuStartTest, TheStartAndContinueShowTheirInterstitials) {
  // Set before the engine is started again, so that the new engine comes up with adverts online.
  ads_.online = true;
  StartEngine(5);
  OpenMenu();
  auto& network = *engine_->module<engine::AdNetwork>();
  // An advert has to load before it can be shown. The same wait comes again after the way home, so
  // that one is ready for the continue button too.
  RunFrames(static_cast<int>(network.settings().loadDelaySeconds / kDt) + 4);
  ChooseTodaysCard();
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(network.screen().kind, engine::AdScreen::Kind::Interstitial);
  EXPECT_EQ(network.stats().interstitialsShown.at("start_game"), 1);
  // The interstitial can be closed only after its minimum time on screen, hence the wait before
  // Close().
  RunFrames(static_cast<int>(engine::kInterstitialCloseSeconds / kDt) + 2);
  ASSERT_TRUE(network.Close());
  RunFrames(2);
  // A copy, taken while this board still exists, because the way home leaves the game scene.
  const std::string link = board().contentLink;
  board();  // the board was saved by the home button below
  ASSERT_TRUE(GoHome());
  RunFrames(static_cast<int>(network.settings().loadDelaySeconds / kDt) + 4);
  ChooseTile(link);
  ASSERT_TRUE(Tap("ContinueButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_EQ(network.stats().interstitialsShown.at("continue_game"), 1);
}

// Runs several ways of backing out one after another in the same menu, without a reset between
// them, so anything one case leaves behind shows up in the next. Each must end with no panel, no
// slot and no lock.
TEST_F(MenuStartTest, PanelsClosedInAnyOrderLeaveNoSlotBehindAndLoseNone) {
  const std::string unfinished = ThumbnailLink("FoodAsset", 2);
  const std::string finished = ThumbnailLink("FoodAsset", 3);
  SaveBoard(unfinished, false, 8);
  SaveBoard(finished, true, 6);
  struct Case {
    std::string link;
    std::vector<std::string> taps;  // after the choice
  } cases[] = {
      {unfinished, {"OpenContinueProgress"}},
      {unfinished, {"NewGameButton", "OpenClosePuzzleDifficultSelection", "OpenContinueProgress"}},
      {unfinished,
       {"NewGameButton", "RotateButton", "OpenClosePuzzleDifficultSelection",
        "OpenContinueProgress"}},
      {finished, {"OpenClosePuzzleDifficultSelection"}},
      {ThumbnailLink("FoodAsset", 4), {"RotateButton", "OpenClosePuzzleDifficultSelection"}},
  };
  for (const Case& c : cases) {
    // back() needs at least one tap in each case.
    SCOPED_TRACE(c.link + " then " + c.taps.back());
    ChooseTile(c.link);
    for (const std::string& tap : c.taps) ASSERT_TRUE(Tap(tap));
    EXPECT_EQ(BuildStateDump()["menu"]["panels"], json::array());
    EXPECT_FALSE(pass().isLoad);
    EXPECT_EQ(pass().slotNumber, -1);
    EXPECT_FALSE(pass().isNewGame);
    EXPECT_FALSE(Locked());
  }
  // A new picture after all that: a board of its own, the two saved ones kept.
  const std::string fresh = ThumbnailLink("FoodAsset", 5);
  ChooseTile(fresh);
  WaitForPreview();
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(RunUntil([&] { return InGame(); }));
  EXPECT_FALSE(board().isLoad);
  EXPECT_EQ(board().contentLink, fresh);
  ASSERT_TRUE(GoHome());
  RunFrames(2);
  const auto& keys = DataManager::Instance()->imageLinkKeys;
  // The exact list shows three things at once: backing out removed neither saved board, it added
  // no entry of its own, and the new picture was appended at the end.
  EXPECT_EQ(keys, (std::vector<std::string>{unfinished, finished, fresh}));
}
