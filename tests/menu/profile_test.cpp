// The profile page in the real menu, tapped by name frame by frame: the saved boards of each tab
// as rows of two, their marks, the tabs, the choice of a board, and what a stalled or failing
// picture, a tab changed mid-download and a thousand boards do.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/pass_information.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "data/save_file_format.h"
#include "menu/difficult_selection_ui.h"
#include "menu/profile_scroll.h"
#include "menu/puzzle_item.h"
#include "picture_gate.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/text.h"
#include "puzzle/state_dump.h"
#include "scenes/board_art.h"
#include "support/menu_fixture.h"

using nlohmann::json;

namespace {

class ProfileTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    OpenMenu();
  }
  ProfileScroll& profile() { return *menu().profileScroll; }
  engine::RecyclingList& list() { return *profile().infiniteScroll; }
  engine::Ref<PuzzleItem> Row(int row) {
    engine::GameObject* view = list().viewOf(row);
    return view ? view->GetComponent<PuzzleItem>() : engine::Ref<PuzzleItem>();
  }
  // A slot of `percent` on a board of rows x rows: that share of its pieces home (the pieces a
  // slot leaves out wait in the tray).
  static SaveSlot Slot(const std::string& link, int percent, int rows = 10) {
    SaveSlot slot;
    slot.rowNumber = rows;
    slot.imageLink = link;
    const int pieces = rows * rows;
    const int home = percent == 100 ? pieces : percent * pieces / 100;
    for (int i = 0; i < home; ++i) {
      PuzzleData piece;
      piece.isInRightSpot = true;
      piece.isInScroll = false;
      slot.puzzleDataList.push_back(piece);
    }
    slot.percentFinish = percent;
    return slot;
  }
  // The save file holds these slots (read again by the profile page's button).
  void WriteSlots(std::vector<SaveSlot> slots) {
    SaveFile file;
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].slotIndex = static_cast<int>(i);
      file.saveSlotList.push_back(slots[i]);
    }
    std::ofstream(dataDir_ + "/" + DataManager::SAVE_FILE_NAME) << SaveFileFormat::Write(file);
  }
  // What half `half` of row `row` shows: the picture's side (the gate's pictures are as wide as
  // their name says), 0 for the placeholder, -1 for the failure picture, -2 for nothing.
  int Tile(int row, int half) {
    auto item = Row(row);
    if (!item) return -2;
    const auto& t = (half ? item->imgPuzzle2 : item->imgPuzzle1)->texture;
    if (!t) return -2;
    if (t == board_art::PicturePlaceholder()) return 0;
    if (t == ImageLinkManager::Instance()->failedToLoadImage) return -1;
    return t->width;
  }
  bool Ready(int row, int half) {
    auto item = Row(row);
    return item && (half ? item->isLoadImgDone2 : item->isLoadImgDone1);
  }
  std::string Mark(int row, int half) {
    auto item = Row(row);
    const auto& label = half ? item->percentText2 : item->percentText1;
    return label->gameObject()->activeInHierarchy() ? label->text : "";
  }
  engine::SpritePtr MarkSprite(int row, int half) {
    auto item = Row(row);
    const auto& mark = half ? item->percentImage2 : item->percentImage1;
    return mark->gameObject()->activeInHierarchy() ? mark->sprite : nullptr;
  }
  json Dump() { return BuildStateDump()["menu"]["profile"]; }
  static std::string Bare(PictureGate& gate, const std::string& kind, int side) {
    std::string link = gate.Link(kind, side);
    link.erase(link.find("-Thumbnail"), 10);
    return link;
  }
  PictureGate gate_;
};

}  // namespace

// Five boards in progress (and one finished): three rows, the third with its right half hidden,
// each picture in its own tile with its mark, 0% included; the finished tab shows the tick and no
// per cent.
TEST_F(ProfileTest, FiveInProgressMakeThreeRowsAndTheFinishedTabShowsTheTick) {
  WriteSlots({Slot(gate_.Link("a", 61), 0), Slot(gate_.Link("b", 62), 40),
              Slot(gate_.Link("c", 63), 100), Slot(gate_.Link("d", 64), 10),
              Slot(gate_.Link("e", 65), 50), Slot(gate_.Link("f", 66), 90)});
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_EQ(list().rowCount(), 3);
  ASSERT_TRUE(RunUntil([&] { return Tile(2, 0) == 66; }));
  const int sides[3][2] = {{61, 62}, {64, 65}, {66, -2}};
  const char* marks[3][2] = {{"0%", "40%"}, {"10%", "50%"}, {"90%", ""}};
  for (int row = 0; row < 3; ++row)
    for (int half = 0; half < (row < 2 ? 2 : 1); ++half) {
      SCOPED_TRACE(2 * row + half);
      EXPECT_EQ(Tile(row, half), sides[row][half]);
      EXPECT_TRUE(Ready(row, half));
      EXPECT_EQ(Mark(row, half), marks[row][half]);
      EXPECT_EQ(MarkSprite(row, half), profile().imgNotTick);
    }
  EXPECT_FALSE(Row(2)->imgObject2->activeSelf()) << "the odd last row's right half";
  const json dump = Dump();
  EXPECT_EQ(dump["tab"], "inProgress");
  ASSERT_EQ(dump["tiles"].size(), 5u);
  EXPECT_EQ(dump["tiles"][1]["name"], "PuzzleItem(0).right");
  EXPECT_EQ(dump["tiles"][1]["link"], gate_.Link("b", 62));
  EXPECT_EQ(dump["tiles"][1]["percent"], 40);
  EXPECT_EQ(dump["tiles"][4]["name"], "PuzzleItem(2).left");

  const int pops = PopUps();
  ASSERT_TRUE(Tap("CompletedButton"));
  EXPECT_EQ(PopUps(), pops + 1);
  EXPECT_FALSE(PassInformation::Instance()->isIncompletedMode);
  ASSERT_EQ(list().rowCount(), 1);
  ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 63; }));
  EXPECT_EQ(MarkSprite(0, 0), profile().imgTick);
  EXPECT_EQ(Mark(0, 0), "") << "no per cent at 100";
  EXPECT_FALSE(Row(0)->imgObject2->activeSelf());
  EXPECT_EQ(Dump()["tab"], "completed");
  EXPECT_EQ(Dump()["tiles"][0]["finished"], true);
  const engine::Vector4 brown = profile().brownColor;
  EXPECT_EQ(profile().completedText->color, brown);
  EXPECT_EQ(profile().inprogressText->color, engine::Vector4(brown.r, brown.g, brown.b, 0.5f));
  EXPECT_EQ(profile().collectionText->color, engine::Vector4(brown.r, brown.g, brown.b, 0.5f));

  // Back: the pictures downloaded for the tab show at once, and nothing is asked for.
  ASSERT_TRUE(Tap("InProgressButton"));
  EXPECT_TRUE(PassInformation::Instance()->isIncompletedMode);
  EXPECT_EQ(Tile(0, 0), 61);
  EXPECT_EQ(Tile(1, 1), 65);
  EXPECT_TRUE(profile().coroutineQueue.empty());
  EXPECT_EQ(profile().inprogressText->color, brown);
}

// The tab already selected only plays the sound; the collection tab does nothing at all.
TEST_F(ProfileTest, TheSelectedTabOnlySoundsAndTheCollectionTabDoesNothing) {
  WriteSlots({Slot(gate_.Link("a", 61), 10), Slot(gate_.Link("b", 62), 100)});
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 61; }));
  const json before = Dump();
  const engine::Vector4 colours[] = {profile().inprogressText->color,
                                     profile().completedText->color,
                                     profile().collectionText->color};
  struct Case {
    const char* tab;
    int sounds;
  } cases[] = {{"InProgressButton", 1}, {"CollectionButton", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    const int pops = PopUps();
    ASSERT_TRUE(Tap(c.tab));
    EXPECT_EQ(PopUps(), pops + c.sounds);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Tile(0, 0), 61) << "nothing rebuilt";
    EXPECT_EQ(profile().inprogressText->color, colours[0]);
    EXPECT_EQ(profile().completedText->color, colours[1]);
    EXPECT_EQ(profile().collectionText->color, colours[2]);
  }
}

// Without saved boards both tabs are empty, say so, and download nothing.
TEST_F(ProfileTest, WithNoBoardsBothTabsAreEmpty) {
  ASSERT_TRUE(Tap("MainButton(3)"));
  for (const char* tab : {"CompletedButton", "InProgressButton"}) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(Tap(tab));
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_TRUE(list().rowsWithViews().empty());
    EXPECT_TRUE(Shown("ProfileEmpty"));
    EXPECT_EQ(TextOf("ProfileEmpty"), profile().isIncompletedMode ? ProfileScroll::kEmptyInProgress
                                                                  : ProfileScroll::kEmptyFinished);
    EXPECT_FALSE(profile().queueRunning.running());
    EXPECT_TRUE(Dump()["tiles"].empty());
  }
}

// A tile hands its slot to the start flow: a board in progress opens the continue panel, a
// finished one the difficulty panel to play it again in its slot; the full-size picture starts
// downloading. A tile still loading ignores the touch.
TEST_F(ProfileTest, ATileHandsItsSlotToTheStartFlow) {
  WriteSlots({Slot(gate_.Link("a", 61), 100, 8), Slot(gate_.Link("b", 62), 25, 12),
              Slot(Bare(gate_, "slow", 63), 20)});
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 62; }));
  ASSERT_TRUE(Tap("PuzzleItem(0).right"));
  EXPECT_FALSE(Shown("ContinueProgressPanel")) << "its picture has not come";
  ASSERT_TRUE(Tap("PuzzleItem(0).left"));
  auto& pass = *PassInformation::Instance();
  EXPECT_TRUE(Shown("ContinueProgressPanel"));
  EXPECT_TRUE(pass.isLoad);
  EXPECT_EQ(pass.slotNumber, 1);
  EXPECT_EQ(pass.rowNumber, 12);
  EXPECT_TRUE(pass.isIncompletedMode);
  EXPECT_EQ(pass.contentLink, gate_.Link("b", 62));
  EXPECT_EQ(menu().difficultSelectionScript->GetImagePreview()->width, 62);
  EXPECT_TRUE(menu().queueDownload.running());
  ASSERT_TRUE(Tap("OpenContinueProgress"));

  ASSERT_TRUE(Tap("CompletedButton"));
  ASSERT_TRUE(RunUntil([&] { return Ready(0, 0); }));
  ASSERT_TRUE(Tap("PuzzleItem(0).left"));
  EXPECT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_FALSE(Shown("ContinueProgressPanel"));
  EXPECT_TRUE(pass.isLoad);
  EXPECT_EQ(pass.slotNumber, 0);
  EXPECT_EQ(pass.rowNumber, 8);
  EXPECT_TRUE(pass.isNewGame);
  EXPECT_FALSE(pass.isIncompletedMode);
}

// A tab changed while its download runs stops that download: the picture that comes late lands
// in neither tab, the other tab's pictures land in their own places, and coming back asks for
// the missing one again. Into an empty tab too, no download of the other goes on.
TEST_F(ProfileTest, ATabChangedMidDownloadKeepsEachTabToItself) {
  WriteSlots({Slot(Bare(gate_, "slow", 71), 10), Slot(gate_.Link("b", 72), 20),
              Slot(gate_.Link("c", 73), 100), Slot(gate_.Link("d", 74), 100)});
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_TRUE(RunUntil([&] { return gate_.Hits("slow") >= 1; }));
  ASSERT_TRUE(Tap("CompletedButton"));
  ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 73 && Tile(0, 1) == 74; }));
  gate_.Open();
  RunFrames(30);
  EXPECT_EQ(Tile(0, 0), 73);
  EXPECT_FALSE(profile().inCompletedTexture[0]) << "the stopped download stored nothing";
  ASSERT_EQ(profile().completedTexture.size(), 2u);
  EXPECT_EQ(profile().completedTexture[0]->width, 73);
  EXPECT_EQ(profile().completedTexture[1]->width, 74);
  ASSERT_TRUE(Tap("InProgressButton"));
  ASSERT_TRUE(RunUntil([&] { return Tile(0, 0) == 71 && Tile(0, 1) == 72; }));
}

TEST_F(ProfileTest, AnEmptyTabStopsTheOtherTabsDownloads) {
  WriteSlots({Slot(Bare(gate_, "slow", 71), 10), Slot(gate_.Link("b", 72), 20)});
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_TRUE(RunUntil([&] { return gate_.Hits("slow") >= 1; }));
  ASSERT_FALSE(profile().coroutineQueue.empty()) << "the second picture waits behind the first";
  ASSERT_TRUE(Tap("CompletedButton"));
  EXPECT_TRUE(Shown("ProfileEmpty"));
  EXPECT_TRUE(profile().coroutineQueue.empty());
  EXPECT_FALSE(profile().queueRunning.running());
  gate_.Open();
  RunFrames(30);
  EXPECT_FALSE(profile().inCompletedTexture[0]);
  EXPECT_FALSE(profile().inCompletedTexture[1]);
  EXPECT_TRUE(profile().completedTexture.empty());
}

// A picture that never comes gives way to the failure picture after the time-out (asked for
// again at the next rebuild); one the server refuses stays failed while the list lives; the
// pictures after them still come. Failed tiles ignore the touch; no slot is lost.
TEST_F(ProfileTest, StalledAndFailingPicturesGiveWay) {
  WriteSlots({Slot(Bare(gate_, "slow", 71), 10), Slot(Bare(gate_, "missing", 72), 20),
              Slot(gate_.Link("c", 73), 30)});
  profile().thumbnailTimeoutSeconds = 0.3;
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_TRUE(RunUntil([&] { return Tile(1, 0) == 73; }, 30));
  EXPECT_EQ(Tile(0, 0), -1);
  EXPECT_EQ(Tile(0, 1), -1);
  EXPECT_FALSE(Ready(0, 0));
  EXPECT_FALSE(Ready(0, 1));
  EXPECT_EQ(Mark(0, 1), "20%") << "the slot still shows its progress";
  ASSERT_TRUE(Tap("PuzzleItem(0).left"));
  ASSERT_TRUE(Tap("PuzzleItem(0).right"));
  EXPECT_FALSE(Shown("ContinueProgressPanel"));
  EXPECT_EQ(Dump()["tiles"].size(), 3u);

  const int misses = gate_.Hits("missing"), stalls = gate_.Hits("slow");
  ASSERT_TRUE(Tap("MainButton(0)"));
  ASSERT_TRUE(Tap("MainButton(3)"));
  EXPECT_EQ(Tile(0, 1), -1) << "kept failed";
  ASSERT_TRUE(RunUntil([&] { return gate_.Hits("slow") > stalls; }));
  EXPECT_EQ(gate_.Hits("missing"), misses);
}

// A thousand boards: 500 rows, only the rows on screen asking for pictures; the last row,
// scrolled to, shows its slots and hands the last one over.
TEST_F(ProfileTest, AThousandBoards) {
  std::vector<SaveSlot> slots;
  for (int i = 0; i < 1000; ++i)
    slots.push_back(Slot(gate_.Link("p" + std::to_string(i), 32 + i % 2), i % 10));
  WriteSlots(slots);
  ASSERT_TRUE(Tap("MainButton(3)"));
  ASSERT_EQ(list().rowCount(), 500);
  EXPECT_LT(list().rowsWithViews().size(), 10u);
  EXPECT_LT(profile().coroutineQueue.size(), 20u);
  list().ScrollToRow(499);
  RunFrames(2);
  ASSERT_TRUE(RunUntil([&] { return Ready(499, 1); }));
  EXPECT_EQ(Row(499)->slotSaveIndex2, 999);
  EXPECT_EQ(Mark(499, 1), "9%");
  ASSERT_TRUE(Tap("PuzzleItem(499).right"));
  EXPECT_TRUE(Shown("ContinueProgressPanel"));
  EXPECT_EQ(PassInformation::Instance()->slotNumber, 999);
  EXPECT_EQ(PassInformation::Instance()->contentLink, gate_.Link("p999", 33));
}
