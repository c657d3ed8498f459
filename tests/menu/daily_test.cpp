// The daily calendar in the real menu, tapped by name frame by frame on fixed dates: the days up
// to today in rows of three, the day pictures as they come (or do not), the per cents of saved
// boards, the choice of a day, the page left and opened again, and a new day.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/pass_information.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "menu/daily_puzzle.h"
#include "menu/daily_scroll.h"
#include "menu/difficult_selection_ui.h"
#include "menu/puzzle_item.h"
#include "picture_gate.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/text.h"
#include "puzzle/state_dump.h"
#include "scenes/board_art.h"
#include "support/menu_fixture.h"

using nlohmann::json;

namespace {

class DailyTest : public MenuSceneTest {
 protected:
  DailyPuzzle& daily() { return *menu().dailyPuzzleScript; }
  // The app started on `date`, the calendar page opened and built.
  void OpenOn(engine::LocalDate date) {
    ASSERT_TRUE(engine::LocalClock::OverrideToday(date));
    RestartApp();
    OpenCalendar();
  }
  void OpenCalendar() {
    ASSERT_TRUE(Tap("MainButton(1)"));
    ASSERT_TRUE(daily().built());
  }
  // This month's list replaced by `links` (the catalogue reads it at start; the calendar when it
  // fills its tiles).
  void UseMonthList(const std::vector<std::string>& links) {
    auto catalogue = ImageLinkManager::Instance();
    catalogue->thisMonthLinkAsset.ImageLink.clear();
    for (const auto& l : links) catalogue->thisMonthLinkAsset.ImageLink.push_back({l});
    catalogue->thisMonthTextureContainer.assign(links.size(), nullptr);
  }
  engine::TexturePtr Picture(int i) { return daily().thisMonthGameObjectRawImage[i]->texture; }
  bool Loaded(int i) {
    const auto& t = Picture(i);
    return t && t != board_art::PicturePlaceholder() && i < daily().daysCount &&
           daily().isLoadingDoneContainer[i];
  }
  bool AllLoaded() {
    for (int i = 0; i < daily().daysCount; ++i)
      if (!Loaded(i)) return false;
    return true;
  }
  bool Failed(int i) { return Picture(i) == ImageLinkManager::Instance()->failedToLoadImage; }
  std::string Label(int i) {
    const auto& label = daily().percentText[i];
    return label->gameObject()->activeInHierarchy() ? label->text : "";
  }
  // A board of 10 x 10 with `percent` pieces home.
  void SaveAt(const std::string& link, int percent) {
    SaveSlot slot;
    slot.rowNumber = 10;
    slot.imageLink = link;
    for (int i = 0; i < 100; ++i) {
      PuzzleData piece;
      piece.isInRightSpot = i < percent;
      piece.isInScroll = i >= percent;
      slot.puzzleDataList.push_back(piece);
    }
    DataManager::Instance()->SaveGame(slot, -1);
    DataManager::Instance()->FlushWrites();
  }
  // A picture of the gate's own folder of that kind: "slow" held back until the gate opens,
  // "missing" refused (its thumbnail folders answer at once).
  static std::string Bare(PictureGate& gate, const std::string& kind, int side = 64) {
    std::string link = gate.Link(kind, side);
    link.erase(link.find("-Thumbnail"), 10);
    return link;
  }
};

}  // namespace

// The days from the 1st to today in rows of three, each row OFFSET_DAILY_Y lower, the content as
// tall as the rows need, today marked; on the 1st, the 3rd, the 4th, the 31st and the last of a
// February of 28 days.
TEST_F(DailyTest, TheDaysUpToTodayInRowsOfThree) {
  struct Case {
    engine::LocalDate date;
    int rows;
    const char* title;
  } cases[] = {{{2024, 3, 1}, 1, "MARCH, 2024"},
               {{2024, 3, 3}, 1, "MARCH, 2024"},
               {{2024, 3, 4}, 2, "MARCH, 2024"},
               {{2024, 12, 31}, 11, "DECEMBER, 2024"},
               {{2023, 2, 28}, 10, "FEBRUARY, 2023"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(" ") + std::to_string(c.date.day));
    OpenOn(c.date);
    const int days = c.date.day;
    EXPECT_EQ(daily().daysCount, days);
    EXPECT_EQ(TextOf("DailyTitle"), c.title);
    for (int i = 0; i < 31; ++i) {
      const std::string name = "DailyButton(" + std::to_string(i) + ")";
      EXPECT_EQ(Shown(name), i < days) << name;
      EXPECT_EQ(daily().todayMark[i]->activeSelf(), i == days - 1) << name;
    }
    const float y0 = daily().thisMonthGameObject[0]->transform()->localPosition().y;
    for (int i = 0; i < days; ++i)
      EXPECT_FLOAT_EQ(daily().thisMonthGameObject[i]->transform()->localPosition().y,
                      y0 - 350.0f * static_cast<float>(i / 3))
          << i;
    const float h = daily().childHeight;
    EXPECT_FLOAT_EQ(h, 350);
    auto* content = static_cast<engine::RectTransform*>(daily().contentScroll->transform());
    EXPECT_FLOAT_EQ(content->rect().height, h / 1.6f + h * static_cast<float>(c.rows));
    // The last row lies inside the content.
    EXPECT_LE(-y0 + 350.0f * static_cast<float>(c.rows), content->rect().height);
    const json dump = BuildStateDump()["menu"]["daily"];
    EXPECT_EQ(dump["title"], c.title);
    EXPECT_EQ(dump["month"], c.date.month);
    EXPECT_EQ(dump["year"], c.date.year);
    ASSERT_EQ(dump["tiles"].size(), static_cast<size_t>(days));
    EXPECT_EQ(dump["tiles"][days - 1]["day"], days);
    EXPECT_EQ(dump["tiles"][days - 1]["link"],
              ImageLinkManager::Instance()->thisMonthLinkAsset.ImageLink[days - 1].link);
  }
}

// Each day shows its own picture from the pack; a finished board's day reads 100% in pure
// green with the check mark, one in progress its per cent in the label's own colour, a day
// without a board nothing. Its tap opens the panel its board calls for.
TEST_F(DailyTest, EachDayShowsItsPictureAndItsBoardsPerCent) {
  OpenMenu();
  const auto& month = ImageLinkManager::Instance()->thisMonthLinkAsset.ImageLink;
  SaveAt(month[0].link, 100);
  SaveAt(month[1].link, 45);
  SaveAt(month[3].link, 0);
  OpenCalendar();
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }));
  std::vector<engine::Texture*> seen;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(Failed(i)) << i;
    EXPECT_EQ(Picture(i), ImageLinkManager::Instance()->thisMonthTextureContainer[i]) << i;
    seen.push_back(Picture(i).get());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "a picture of its own each";
  EXPECT_EQ(Label(0), "100%");
  EXPECT_EQ(daily().percentText[0]->color, engine::Vector4(0, 1, 0, 1));
  EXPECT_TRUE(daily().finishedMark[0]->activeSelf());
  EXPECT_EQ(Label(1), "45%");
  EXPECT_EQ(daily().percentText[1]->color, daily().defaultColor);
  EXPECT_FALSE(daily().finishedMark[1]->activeSelf());
  EXPECT_EQ(Label(2), "");
  EXPECT_EQ(Label(3), "0%");
  const json tiles = BuildStateDump()["menu"]["daily"]["tiles"];
  EXPECT_EQ(tiles[0]["percent"], 100);
  EXPECT_EQ(tiles[1]["percent"], 45);
  EXPECT_TRUE(tiles[2]["percent"].is_null());

  auto& pass = *PassInformation::Instance();
  ASSERT_TRUE(Tap("DailyButton(1)"));
  EXPECT_TRUE(Shown("ContinueProgressPanel"));
  EXPECT_EQ(pass.contentLink, month[1].link);
  EXPECT_TRUE(pass.isLoad);
  EXPECT_EQ(pass.slotNumber, 1);
  EXPECT_TRUE(menu().queueDownload.running()) << "the full-size picture is on its way";
  ASSERT_TRUE(Tap("OpenContinueProgress"));
  ASSERT_TRUE(Tap("DailyButton(0)"));
  EXPECT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_TRUE(pass.isNewGame) << "played again in its slot";
  EXPECT_EQ(pass.slotNumber, 0);
  ASSERT_TRUE(Tap("OpenClosePuzzleDifficultSelection"));
  ASSERT_TRUE(Tap("DailyButton(2)"));
  EXPECT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_FALSE(pass.isLoad);
  EXPECT_EQ(pass.contentLink, month[2].link);
  EXPECT_EQ(menu().difficultSelectionScript->GetImagePreview(), Picture(2));
}

// A day still loading ignores its tap; once its picture shows, the tap chooses it. The loads run
// one at a time in day order.
TEST_F(DailyTest, ADayStillLoadingIgnoresATap) {
  PictureGate gate;
  OpenMenu();
  UseMonthList({Bare(gate, "slow"), gate.Link("fast", 65), gate.Link("fast", 66),
                gate.Link("fast", 67), gate.Link("fast", 68)});
  OpenCalendar();
  RunFrames(5);
  ASSERT_TRUE(Tap("DailyButton(0)"));
  ASSERT_TRUE(Tap("DailyButton(1)"));
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));
  EXPECT_EQ(PassInformation::Instance()->contentLink, "");
  EXPECT_TRUE(daily().loadingMark[0]->activeSelf()) << "its spinner";
  EXPECT_FALSE(Loaded(1)) << "behind the first day in the queue";
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }));
  EXPECT_FALSE(daily().loadingMark[0]->activeSelf());
  EXPECT_EQ(Picture(1)->width, 65);
  ASSERT_TRUE(Tap("DailyButton(1)"));
  EXPECT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_EQ(PassInformation::Instance()->contentLink, gate.Link("fast", 65));
}

// A month list shorter than the month starts again from its first day (as the picture of the
// day does); a picture that never comes gives way to the failure picture after the time-out and
// one the server refuses at once, and the days after them still load. Both failed days may be
// chosen, and are asked for again the next time the page opens.
TEST_F(DailyTest, AShortListStartsAgainAndFailedDaysGiveWay) {
  PictureGate gate;
  OpenMenu();
  const std::string missing = Bare(gate, "missing");
  UseMonthList({Bare(gate, "slow"), missing, gate.Link("fast", 66)});
  daily().thumbnailTimeoutSeconds = 0.3;
  OpenCalendar();
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }, 30));
  EXPECT_TRUE(Failed(0));
  EXPECT_TRUE(Failed(1));
  EXPECT_EQ(Picture(2)->width, 66);
  // Days 4 and 5 are days 1 and 2 of the list again.
  EXPECT_TRUE(Failed(3));
  EXPECT_EQ(Picture(4), Picture(1));
  const json tiles = BuildStateDump()["menu"]["daily"]["tiles"];
  EXPECT_EQ(tiles[4]["link"], missing);
  EXPECT_FALSE(ImageLinkManager::Instance()->thisMonthTextureContainer[0]);
  EXPECT_FALSE(ImageLinkManager::Instance()->thisMonthTextureContainer[1]);

  ASSERT_TRUE(Tap("DailyButton(1)"));
  EXPECT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_EQ(PassInformation::Instance()->contentLink, missing);
  ASSERT_TRUE(Tap("OpenClosePuzzleDifficultSelection"));

  const int misses = gate.Hits("missing");
  ASSERT_TRUE(Tap("MainButton(0)"));
  EXPECT_EQ(menu().todayHandOffLink, missing) << "the card and the calendar agree on the day";
  ASSERT_TRUE(Tap("MainButton(1)"));
  EXPECT_FALSE(Loaded(1)) << "asked for again";
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }, 30));
  EXPECT_GT(gate.Hits("missing"), misses);
}

// Opened again with every picture cached, the page shows them in the frame it opens and queues
// nothing; left while a picture is on its way, it stops the download and asks for it again
// when it opens.
TEST_F(DailyTest, ThePageOpenedAgainOrLeftMidDownload) {
  OpenMenu();
  OpenCalendar();
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }));
  ASSERT_TRUE(Tap("MainButton(2)"));
  ASSERT_TRUE(Tap("MainButton(1)"));
  EXPECT_TRUE(AllLoaded());
  EXPECT_TRUE(daily().coroutineQueue.empty());

  PictureGate gate;
  UseMonthList({gate.Link("fast", 65), Bare(gate, "slow"), gate.Link("fast", 66),
                gate.Link("fast", 67), gate.Link("fast", 68)});
  ASSERT_TRUE(Tap("MainButton(2)"));
  ASSERT_TRUE(Tap("MainButton(1)"));
  ASSERT_TRUE(RunUntil([&] { return gate.Hits("slow") == 1; }));
  ASSERT_TRUE(Tap("MainButton(0)"));
  EXPECT_FALSE(daily().queueRunning.running()) << "the hidden page's queue stops";
  gate.Open();
  RunFrames(30);
  EXPECT_FALSE(ImageLinkManager::Instance()->thisMonthTextureContainer[1])
      << "a stopped download stores nothing";
  ASSERT_TRUE(Tap("MainButton(1)"));
  EXPECT_FALSE(Loaded(1)) << "asked for again";
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }));
  EXPECT_EQ(Picture(1)->width, 64);
}

// The home page on a new day rebuilds the calendar for it: one more day, today's mark moved; past
// the month's end the new month's title, from its 1st.
TEST_F(DailyTest, ANewDayRebuildsTheCalendar) {
  struct Case {
    engine::LocalDate from, to;
    const char* title;
    const char* folder;  // of the days' pictures
  } cases[] = {{{2024, 3, 5}, {2024, 3, 6}, "MARCH, 2024", "MonthofYear/March/"},
               {{2024, 3, 31}, {2024, 4, 1}, "APRIL, 2024", "MonthofYear/April/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OpenOn(c.from);
    ASSERT_TRUE(engine::LocalClock::OverrideToday(c.to));
    ASSERT_TRUE(Tap("MainButton(0)"));
    ASSERT_TRUE(Tap("MainButton(1)"));
    EXPECT_EQ(TextOf("DailyTitle"), c.title);
    EXPECT_EQ(daily().daysCount, c.to.day);
    EXPECT_TRUE(Shown("DailyButton(" + std::to_string(c.to.day - 1) + ")"));
    EXPECT_FALSE(Shown("DailyButton(" + std::to_string(c.to.day) + ")"));
    EXPECT_TRUE(daily().todayMark[c.to.day - 1]->activeSelf());
    EXPECT_EQ(std::count_if(daily().todayMark.begin(), daily().todayMark.end(),
                            [](const auto& m) { return m->activeSelf(); }),
              1);
    ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }));
    const json dump = BuildStateDump()["menu"];
    EXPECT_NE(dump["cards"][0]["handOffLink"].get<std::string>().find(c.folder), std::string::npos)
        << "the picture of the day";
    const json tiles = dump["daily"]["tiles"];
    ASSERT_FALSE(tiles.empty());
    for (const json& tile : tiles)
      EXPECT_NE(tile["link"].get<std::string>().find(c.folder), std::string::npos) << tile.dump();
  }
}

// The calendar rows' list adapter: R x 390 a row (390 on a 20:9 screen, 487 on a 16:9 one) and
// each view told its row.
TEST_F(DailyTest, TheRowsAdapterSizesTheRowsAndNamesTheirViews) {
  for (auto [w, h, expected] : {std::tuple{1080, 2400, 390}, std::tuple{1080, 1920, 487}}) {
    SCOPED_TRACE(h);
    engine_->SetScreenSize(w, h);
    OpenMenu();
    auto list = engine::CreateUIObject("DailyRows", menu().dailyPanel->transform());
    auto* rt = static_cast<engine::RectTransform*>(list->transform());
    rt->SetAnchors({0, 0}, {1, 1});
    auto rows = list->AddComponent<engine::RecyclingList>();
    auto row = engine::CreateUIObject("Row", list->transform());
    row->AddComponent<PuzzleItem>();
    rows->SetRowTemplate(row);
    auto adapter = list->AddComponent<DailyScroll>();
    ASSERT_TRUE(Tap("MainButton(1)"));
    EXPECT_EQ(adapter->onHeight(0), expected);
    rows->SetRowCount(40);
    RunFrames(1);
    ASSERT_FALSE(rows->rowsWithViews().empty());
    for (int r : rows->rowsWithViews()) {
      EXPECT_EQ(rows->viewOf(r)->GetComponent<PuzzleItem>()->currentIndex, r);
      EXPECT_FLOAT_EQ(rows->rowTop(r + 1) - rows->rowTop(r), static_cast<float>(expected));
    }
  }
}
