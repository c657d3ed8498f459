// After a win: the new-game view's suggestions, its difficulty panel and the start of the next
// board from the game scene itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "data/catalogue_settings.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "menu/new_game_script.h"
#include "platform/core/random.h"
#include "platform/services/ad_network.h"
#include "puzzle/state_dump.h"
#include "support/menu_fixture.h"

namespace {

TEST(NewGameDraw, DifferentLinksWithoutABoardFromTheListsFirstPositions) {
  const std::vector<std::string> six = {"a", "b", "c", "d", "e", "f"};
  struct Case {
    const char* what;
    std::vector<std::string> links, saved;
    // Filled in only where the outcome is forced, because no more than four different unsaved
    // links remain. Left empty, it skips the comparison, and the count and the general checks
    // decide.
    std::set<std::string> expected;  // every draw gives exactly these, when set
    // The smaller of four and the number of different links without a saved board: three links
    // with one saved give 2.
    size_t count;
  } cases[] = {
      {"four of six, none saved", six, {}, {}, 4},
      {"the four left unsaved", six, {"b", "e"}, {"a", "c", "d", "f"}, 4},
      {"a link twice in the list counts once",
       {"a", "a", "b", "c", "d"},
       {},
       {"a", "b", "c", "d"},
       4},
      {"fewer than four left", {"a", "b", "c"}, {"c"}, {"a", "b"}, 2},
      {"all saved", {"a", "b"}, {"a", "b"}, {}, 0},
      {"an empty list", {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Twenty seeds try different draws, and since each is fixed, a failure can be repeated.
    for (unsigned seed = 1; seed <= 20; ++seed) {
      engine::Random::Seed(seed);
      const auto drawn = NewGameScript::DrawSuggestions(c.links, c.saved, 4);
      ASSERT_EQ(drawn.size(), c.count);
      const std::set<std::string> unique(drawn.begin(), drawn.end());
      EXPECT_EQ(unique.size(), drawn.size()) << "pairwise different";
      for (const auto& link : drawn)
        EXPECT_EQ(std::count(c.saved.begin(), c.saved.end(), link), 0) << link;
      if (!c.expected.empty()) {
        EXPECT_EQ(unique, c.expected);
      }
    }
  }
  // Only the first 1,100 positions are drawn from.
  std::vector<std::string> long_(1200);
  // Each link is its own position as text, so the result shows directly where it was drawn from.
  for (size_t i = 0; i < long_.size(); ++i) long_[i] = std::to_string(i);
  // Positions 0 to 1097 are saved, which leaves 1098 and 1099 inside the limit. Four are asked for
  // and 1100 to 1199 are unsaved too, yet only those two may come back.
  std::vector<std::string> saved(long_.begin(), long_.begin() + 1098);
  engine::Random::Seed(3);
  const auto drawn = NewGameScript::DrawSuggestions(long_, saved, 4);
  EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()),
            (std::set<std::string>{"1098", "1099"}));
}

// Plays a board to its win and goes on from the view that follows. The order matters: save boards,
// start the game, replace the home list, then win, since the view draws its suggestions from the
// list and the saved boards as they stand by then.
class NewGameTest : public MenuSceneTest {
 protected:
  GameManager& gm() { return *GameManager::Instance(); }
  // Reaches the script through its object, which also works while the view is still hidden; Win
  // relies on that.
  NewGameScript& view() { return *gm().newGameScrollView->GetComponent<NewGameScript>(); }
  // The home list the view draws from, before the win.
  void UseHomeList(const std::vector<std::string>& links) {
    auto& list = ImageLinkManager::Instance()->mainmenuLinkAsset.ImageLink;
    list.clear();
    for (const auto& l : links) list.push_back({l});
  }
  // Every piece home, then the victory runs out and the view shows.
  void Win() {
    // Set while the view is still hidden, so that the longer or shorter wait is in place before
    // its thumbnails load.
    view().thumbnailTimeoutSeconds = kPackWaitSeconds;
    AllHomeBut({});
    ASSERT_TRUE(RunUntil([&] { return gm().newGameScrollView->activeSelf(); }, 30));
    RunFrames(1);
  }
  // True once there are as many finished tiles as suggestions. A thumbnail that fails keeps its
  // flag false, so a test with a failing link must count for itself.
  bool AllShown() {
    const auto& done = view().isLoadingTextureDone;
    return std::count(done.begin(), done.end(), true) ==
           static_cast<long>(view().contentLink.size());
  }
  // Counts the live objects that carry a hand-off, to show that scene changes neither lose it nor
  // leave two.
  int HandOffs() {
    int n = 0;
    for (const auto& go : engine_->objects())
      n += !go->IsDestroyed() && go->GetComponent<PassInformation>() ? 1 : 0;
    return n;
  }
};

TEST_F(NewGameTest, ASuggestionOpensItsPanelOnceShownAndStartsTheNextBoardFromThere) {
  ads_.online = true;
  StartEngine(5);
  const std::vector<std::string> links = {
      ThumbnailLink("FoodAsset", 1),  ThumbnailLink("CityAsset", 2),
      ThumbnailLink("ArtAsset", 3),   ThumbnailLink("SpaceAsset", 4),
      ThumbnailLink("MusicAsset", 5), ThumbnailLink("LoveAsset", 6)};
  // One board is saved with each value of the flag; both must keep their link out of the
  // suggestions.
  SaveBoard(links[1], false);
  SaveBoard(links[4], true);
  StartGame(6);
  UseHomeList(links);
  Win();
  // The four without a board, in some order; the next board's hand-off is made.
  const std::vector<std::string> drawn = view().contentLink;
  // Compared as sets because the draw order is random. Later steps use the positions in drawn,
  // since tile i stands for drawn[i].
  EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()),
            (std::set<std::string>{links[0], links[2], links[3], links[5]}));
  EXPECT_EQ(BuildStateDump()["game"]["newGame"]["suggestions"], nlohmann::json(drawn));
  EXPECT_EQ(PassInformation::Instance()->difficultSelection, view().difficultSelectionScript);

  // One at a time: the last is not there yet, and a touch on it does nothing.
  ASSERT_FALSE(view().isLoadingTextureDone[3]);
  // The tap itself succeeds, so the closed panel shows that the tile refused it, not that the
  // button was missing.
  ASSERT_TRUE(Tap("OpenNewGame(3)"));
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));
  ASSERT_TRUE(RunUntil([&] { return AllShown(); }));

  ASSERT_TRUE(Tap("OpenNewGame(2)"));
  ASSERT_TRUE(Shown("DifficultSelectionPanel"));
  EXPECT_TRUE(gm().isSettingOpen) << "the board and the camera are held";
  EXPECT_EQ(PassInformation::Instance()->contentLink, drawn[2]);
  // Closed: nothing of the choice stays in the hand-off.
  ASSERT_TRUE(Tap("OpenCloseDiffcultSelection"));
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));
  EXPECT_FALSE(gm().isSettingOpen);
  EXPECT_FALSE(PassInformation::Instance()->isLoad);
  EXPECT_EQ(PassInformation::Instance()->slotNumber, -1);

  // A different tile from the one just cancelled, so the next board's link shows that the earlier
  // choice was not carried over.
  ASSERT_TRUE(Tap("OpenNewGame(0)"));
  ASSERT_TRUE(Tap("RotateButton"));
  auto& network = *engine_->module<engine::AdNetwork>();
  ASSERT_TRUE(Tap("StartButton"));
  ASSERT_TRUE(Tap("StartButton"));  // a second press while it loads does nothing more
  EXPECT_EQ(network.stats().interstitialsShown.at("start_game"), 1);
  // The board may be absent while the scene loads, and the old one may still be there at first.
  // The link tells the new board from the old, and the pieces show that it has been built.
  ASSERT_TRUE(RunUntil([&] {
    auto b = GameScene::Board();
    return b && b->contentLink == drawn[0] && !b->defaultPieces.empty();
  }));
  EXPECT_EQ(board().contentLink, drawn[0]);
  EXPECT_EQ(board().size, engine::Vector2(10, 10)) << "the slider's starting step";
  EXPECT_TRUE(board().isRotatingMode);
  EXPECT_FALSE(board().isLoad);
  EXPECT_EQ(board().image->width, 1280) << "the full-size picture";
  EXPECT_FALSE(gm().newGameScrollView->activeSelf());
  EXPECT_FALSE(gm().isSettingOpen);
  const auto events = Events();
  // Two presses but one event, as with the single interstitial above.
  EXPECT_EQ(std::count(events.begin(), events.end(), "on_btn_clicked_start_game"), 1);
}

TEST_F(NewGameTest, ASuggestionThatFailsLeavesTheOthersAndFewerThanFourShowFewerTiles) {
  const std::string missing = CatalogueSettings::AssetServer() + "missing/pic_1280x1280.jpg";
  const std::string saved = ThumbnailLink("FoodAsset", 7);
  SaveBoard(saved, true);
  StartGame(6);
  // Four links, one of them with a saved board, leave three suggestions, so the fourth tile stays
  // hidden.
  UseHomeList({missing, saved, ThumbnailLink("NatureAsset", 8), ThumbnailLink("AnimalAsset", 9)});
  Win();
  ASSERT_EQ(view().contentLink.size(), 3u);
  EXPECT_FALSE(Shown("OpenNewGame(3)"));
  // The draw is random, so the failing link has to be looked up. If it were absent the result
  // would be 3, which the check below stops before it is used as an index.
  const int failed =
      static_cast<int>(std::find(view().contentLink.begin(), view().contentLink.end(), missing) -
                       view().contentLink.begin());
  ASSERT_LT(failed, 3);
  // Waits for the two good tiles only. Wherever the failing link falls in the order, it must not
  // hold up those after it.
  ASSERT_TRUE(RunUntil([&] {
    int done = 0;
    for (int i = 0; i < 3; ++i) done += i != failed && view().isLoadingTextureDone[i];
    return done == 2;
  }));
  EXPECT_FALSE(view().isLoadingTextureDone[failed]);
  ASSERT_TRUE(Tap("OpenNewGame(" + std::to_string(failed) + ")"));
  EXPECT_FALSE(Shown("DifficultSelectionPanel"));

  // Home from here: the view's unused hand-off gives way to the menu's.
  ASSERT_TRUE(GoHome());
  RunFrames(2);
  EXPECT_EQ(Scene(), "MainMenu");
  // Exactly one hand-off is left: with the view's still alive beside the menu's there would be
  // two.
  EXPECT_EQ(HandOffs(), 1);
}

}  // namespace
