// The whole way round, as a player goes it in the game executable on the wall clock: the menu, a
// feature card (or a gallery tile), the difficulty panel, the start, the board with a piece moved,
// home, the same card again, the continue panel, and the same board back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/puzzle_process.h"
#include "support/served_pack.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) return json();
  return json::parse(in, nullptr, false);
}

// The pieces out of the tray: home cell, place and where they lie.
json OutOfTray(const json& dump) {
  json out = json::array();
  for (const json& p : dump["pieces"])
    if (p["place"] != "tray")
      out.push_back({p["idPositionX"], p["idPositionY"], p["place"], p["localPosition"]});
  return out;
}

// The server makes each picture on its first request, and on a busy or checked build that can
// take longer than the game waits for a thumbnail. A first start of the menu on the same pack
// and cache asks for the cards and the first rows, so the round that counts finds them made.
void WarmUp(const ServedPack& pack, const fs::path& tmp) {
  const ProcessResult r =
      Puzzle("--headless --realtime --frames 900 --data-dir " + (tmp / "warm-up").string() +
                 " --asset-server " + pack.base() + " --date 2024-03-05 --ads online=0",
             "-menu-warm-up", "XDG_CACHE_HOME=" + (tmp / "cache").string());
  ASSERT_EQ(r.code, 0) << r.out;
}

// The round as a script: `choose` picks the picture (and again after home), the slider's starting
// size starts it, a piece goes out of the tray's second slot onto the board, home through the
// confirmation, back to the picture, continue. Dumps at each step into `tmp`.
ProcessResult PlayTheRound(const ServedPack& pack, const engine::TempFolder& tmp,
                           const std::string& choose, const std::string& tag) {
  auto at = [&](const std::string& name) { return tmp / name; };
  std::ofstream(at("in.txt")) << "420 dump " << at("menu.json") << "\n"
                              << "420 tap " << choose << "\n"
                              << "440 dump " << at("difficulty.json") << "\n"
                              << "450 tap StartButton\n"
                              << "660 down 0 340 200\n"
                              << "662 move 0 340 300\n"
                              << "664 move 0 340 500\n"
                              << "666 move 0 340 800\n"
                              << "668 move 0 540 1300\n"
                              << "670 move 0 540 1310\n"
                              << "700 up 0\n"
                              << "760 dump " << at("played.json") << "\n"
                              << "770 tap HomeButton\n"
                              << "775 tap BackToHome\n"
                              << "980 dump " << at("back.json") << "\n"
                              << "980 tap " << choose << "\n"
                              << "1000 dump " << at("continue.json") << "\n"
                              << "1010 tap ContinueButton\n"
                              << "1250 dump " << at("resumed.json") << "\n"
                              << "1251 quit\n";
  return Puzzle("--headless --realtime --data-dir " + at("data") + " --asset-server " +
                    pack.base() + " --date 2024-03-05 --ads online=0 --input " + at("in.txt"),
                tag, "XDG_CACHE_HOME=" + at("cache"));
}

}  // namespace

TEST(MenuLoopCli, AFeatureCardStartsABoardThatTheSameCardContinuesAfterHome) {
  engine::TempFolder tmp("puzzle-menu-loop");
  ServedPack pack(tmp / "pack");
  ASSERT_GT(pack.port, 0);
  WarmUp(pack, tmp.path());
  auto at = [&](const std::string& name) { return tmp / name; };
  const ProcessResult r = PlayTheRound(pack, tmp, "MainScrollViewButton(0)", "-menu-loop");
  ASSERT_EQ(r.code, 0) << r.out;

  const json menu = Read(at("menu.json"));
  ASSERT_EQ(menu["scene"], "MainMenu");
  ASSERT_EQ(menu["menu"]["cards"][0]["ready"], true) << "the card's picture came in time";
  const std::string link = menu["menu"]["cards"][0]["handOffLink"];
  EXPECT_NE(link.find("MonthofYear/March/March_05"), std::string::npos) << link;

  const json difficulty = Read(at("difficulty.json"));
  EXPECT_EQ(difficulty["menu"]["panels"], json::array({"difficultSelectionPanel"}));
  EXPECT_EQ(difficulty["menu"]["handoff"]["contentLink"], link);

  const json played = Read(at("played.json"));
  ASSERT_EQ(played["scene"], "Gameplay");
  EXPECT_EQ(played["data"]["contentLink"], link);
  EXPECT_EQ(played["board"]["size"], json::array({10, 10})) << "the slider's starting step";
  const json moved = OutOfTray(played);
  ASSERT_EQ(moved.size(), 1u) << "one piece on the board";

  const json back = Read(at("back.json"));
  ASSERT_EQ(back["scene"], "MainMenu");
  EXPECT_EQ(back["data"]["inCompletedLink"], 1) << "the board was saved on the way home";
  const json cont = Read(at("continue.json"));
  EXPECT_EQ(cont["menu"]["panels"], json::array({"continueProgressPanel"}));
  EXPECT_EQ(cont["menu"]["handoff"]["isLoad"], true);

  const json resumed = Read(at("resumed.json"));
  ASSERT_EQ(resumed["scene"], "Gameplay");
  EXPECT_EQ(resumed["data"]["contentLink"], link);
  EXPECT_EQ(resumed["data"]["slots"], 1);
  EXPECT_EQ(resumed["data"]["slotIndex"], 0);
  EXPECT_EQ(resumed["board"]["size"], played["board"]["size"]);
  const json again = OutOfTray(resumed);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0][0], moved[0][0]);
  EXPECT_EQ(again[0][1], moved[0][1]);
  EXPECT_EQ(again[0][2], moved[0][2]);
  for (int axis = 0; axis < 2; ++axis)
    EXPECT_NEAR(again[0][3][axis].get<double>(), moved[0][3][axis].get<double>(), 1e-3)
        << "the piece where it was left";
  EXPECT_EQ(resumed["board"]["trayOrder"].size(), played["board"]["trayOrder"].size());
}

// The same round from the home gallery's first tile: its progress mark shows on the way back.
TEST(MenuLoopCli, AGalleryTileStartsABoardAndShowsItsProgressWhenTheMenuComesBack) {
  engine::TempFolder tmp("puzzle-menu-tile");
  ServedPack pack(tmp / "pack");
  ASSERT_GT(pack.port, 0);
  WarmUp(pack, tmp.path());
  auto at = [&](const std::string& name) { return tmp / name; };
  const ProcessResult r = PlayTheRound(pack, tmp, "PuzzleItem(0).left", "-menu-tile");
  ASSERT_EQ(r.code, 0) << r.out;

  const json menu = Read(at("menu.json"));
  const json& tiles = menu["menu"]["gallery"]["visible"];
  ASSERT_FALSE(tiles.empty()) << menu["menu"].dump();
  ASSERT_EQ(tiles[0]["name"], "PuzzleItem(0).left");
  ASSERT_EQ(tiles[0]["ready"], true)
      << "the thumbnail came in time: " << menu["menu"]["gallery"].dump();
  EXPECT_TRUE(tiles[0]["percent"].is_null()) << "no board yet";
  const std::string link = tiles[0]["link"];
  EXPECT_EQ(Read(at("difficulty.json"))["menu"]["handoff"]["contentLink"], link);

  const json played = Read(at("played.json"));
  ASSERT_EQ(played["scene"], "Gameplay");
  EXPECT_EQ(played["data"]["contentLink"], link);
  ASSERT_EQ(OutOfTray(played).size(), 1u);

  const json back = Read(at("back.json"));
  ASSERT_EQ(back["scene"], "MainMenu");
  const json& again = back["menu"]["gallery"]["visible"];
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0]["link"], link);
  EXPECT_EQ(again[0]["percent"], 0) << "one piece out, none home";
  EXPECT_EQ(again[0]["finished"], false);

  EXPECT_EQ(Read(at("continue.json"))["menu"]["panels"], json::array({"continueProgressPanel"}));
  const json resumed = Read(at("resumed.json"));
  ASSERT_EQ(resumed["scene"], "Gameplay");
  EXPECT_EQ(resumed["data"]["contentLink"], link);
  EXPECT_EQ(resumed["data"]["slotIndex"], 0);
  ASSERT_EQ(OutOfTray(resumed).size(), 1u);
  EXPECT_EQ(OutOfTray(resumed)[0][0], OutOfTray(played)[0][0]);
  EXPECT_EQ(OutOfTray(resumed)[0][1], OutOfTray(played)[0][1]);
}
