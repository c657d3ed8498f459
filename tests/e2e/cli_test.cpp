// Runs the game executable as a player's tools would and checks what it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "support/puzzle_process.h"
#include "support/served_pack.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the game once per argument line, several at a time; the results come back in order.
std::vector<ProcessResult> Puzzles(const std::vector<std::string>& args) {
  // Sized before any thread starts, so a worker writes only its own element and the vector never
  // reallocates under another; that is why no lock is needed.
  std::vector<ProcessResult> results(args.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0 when the count is unknown; the clamp then still gives 2
  // workers, and a 32-thread machine gets 8.
  const unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < n; ++w)
    workers.emplace_back([&] {
      // The atomic increment hands an index to exactly one worker. A worker stops once it draws an
      // index past the end, so 3 runs on 2 workers leave `next` at 5.
      for (size_t i; (i = next++) < args.size();)
        results[i] = Puzzle(args[i], "-" + std::to_string(i));
    });
  // The workers hold references to `args`, `results` and `next`, so they must end before this
  // function returns. Callers may also rely on the whole batch being finished.
  for (auto& t : workers) t.join();
  return results;
}

// Gives a test its own temporary folder, and paths and arguments that point into it. Runs started
// with Common() share one data folder, so a later run in the same test meets what an earlier one
// saved; tests that need separate saves build their own arguments.
class Cli : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Ends in a space because callers append further options directly.
  std::string Common() const { return "--headless --data-dir " + Path("data") + " "; }
  // Must stay declared above dir_: members are initialised in declaration order, and dir_ is made
  // from this folder's path.
  engine::TempFolder tmp_{"puzzle-cli"};
  const fs::path dir_{tmp_.path()};
};

// Relative to the served pack; tests append it straight to the pack's base address, with no
// separator added in between.
constexpr const char* kArtLink =
    "GameAssets/Quarnival/quarnival-Thumbnail/ArtAsset/ArtAsset_005_1280x1280.jpg";

// A file that is absent or not valid JSON makes parse throw, which fails the calling test instead
// of yielding an empty document. Tests therefore check the exit code first, where the output says
// more.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

}  // namespace

TEST_F(Cli, DumpAndScreenshotOfABoard) {
  ProcessResult r = Puzzle(Common() + "--rows 6 --frames 3 --dump-state " + Path("d.json") +
                           " --screenshot " + Path("s.png"));
  ASSERT_EQ(r.code, 0) << r.out;
  auto d = ReadJson(Path("d.json"));
  EXPECT_EQ(d["scene"], "Gameplay");
  EXPECT_EQ(d["frame"], 3);
  EXPECT_EQ(d["screen"], nlohmann::json::array({1080, 2400}));
  EXPECT_EQ(d["pieces"].size(), 36u);
  EXPECT_EQ(d["board"]["trayOrder"].size(), 36u);
  // 20 is also the number of pieces along the rim of a 6 by 6 board: 36 less the inner 4 by 4.
  EXPECT_EQ(d["board"]["totalCorner"], 20);
  // 36 pieces at 200 each.
  EXPECT_FLOAT_EQ(d["board"]["trayWidth"].get<float>(), 7200.0f);
  EXPECT_EQ(d["pieces"][0]["place"], "tray");
  EXPECT_EQ(d["pieces"][0]["parent"], "Content");
  // Only a lower bound that rules out an empty or stub image; what the picture shows is not
  // checked here.
  EXPECT_GT(fs::file_size(Path("s.png")), 10000u);
}

TEST_F(Cli, ScriptedDumpsAndQuit) {
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before the game opens it.
  std::ofstream(Path("in.txt")) << "# two dumps\n2 dump " << Path("a.json") << "\n5 dump "
                                << Path("b.json") << "\n7 quit\n";
  ProcessResult r = Puzzle(Common() + "--rows 8 --rotate --frames 100 --input " + Path("in.txt") +
                           " --dump-state " + Path("end.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  // A scripted dump shows the frames completed so far: the one on frame 2 reports 1, the one on
  // frame 5 reports 4.
  EXPECT_EQ(ReadJson(Path("a.json"))["frame"], 1);
  EXPECT_EQ(ReadJson(Path("b.json"))["frame"], 4);
  auto end = ReadJson(Path("end.json"));
  // The quit on frame 7 ends the run with 6 frames done, far short of the 100 allowed, so it was
  // the script that stopped it.
  EXPECT_EQ(end["frame"], 6);
  EXPECT_TRUE(end["board"]["isRotatingMode"].get<bool>());
}

TEST_F(Cli, WrongInputStopsWithCodeTwo) {
  // The first line is well formed and the fault sits on the second, so the message must name the
  // right line and not just the start of the file.
  std::ofstream(Path("bad.txt")) << "1 down 0 10 10\n2 wiggle 0\n";
  ProcessResult r = Puzzle(Common() + "--input " + Path("bad.txt"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
  EXPECT_EQ(Puzzle("--rows 50").code, 2);
  EXPECT_EQ(Puzzle("--what").code, 2);
  // 2023 is not a leap year, so this date has the right form and fails only on the calendar.
  ProcessResult date = Puzzle("--headless --frames 1 --date 2023-02-29");
  EXPECT_EQ(date.code, 2);
  EXPECT_NE(date.out.find("puzzle: --date: '2023-02-29' is not a real date YYYY-MM-DD"),
            std::string::npos)
      << date.out;
  ProcessResult help = Puzzle("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--dump-state"), std::string::npos);
}

// A lower bound only: a run of N paced frames cannot take less than N/60 s of wall time.
TEST_F(Cli, RealtimeRunsOnTheWallClock) {
  // 90 frames at 60 a second give a bound of 1.5 s.
  const int frames = 90;
  // A steady clock, so a change of the system time during the run cannot alter the result.
  // Start-up is measured too, which only lengthens the time and cannot break a lower bound.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Puzzle(Common() + "--rows 3 --realtime --frames " + std::to_string(frames)).code, 0);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(wall, frames / 60.0);
}

TEST_F(Cli, SeededRunsRepeat) {
  ASSERT_EQ(Puzzle(Common() + "--rows 6 --seed 5 --frames 2 --dump-state " + Path("a.json")).code,
            0);
  ASSERT_EQ(Puzzle(Common() + "--rows 6 --seed 5 --frames 2 --dump-state " + Path("b.json")).code,
            0);
  ASSERT_EQ(Puzzle(Common() + "--rows 6 --seed 6 --frames 2 --dump-state " + Path("c.json")).code,
            0);
  EXPECT_EQ(ReadJson(Path("a.json"))["board"]["trayOrder"],
            ReadJson(Path("b.json"))["board"]["trayOrder"]);
  // Without this, a tray order that ignores the seed would pass the comparison above.
  EXPECT_NE(ReadJson(Path("a.json"))["board"]["trayOrder"],
            ReadJson(Path("c.json"))["board"]["trayOrder"]);
}

TEST_F(Cli, AutoplayFinishesBoardsThroughTouchesAlone) {
  struct Case {
    const char* args;
    int pieces;
  } cases[] = {{"--rows 6 --autoplay", 36},         {"--rows 10 --autoplay", 100},
               {"--rows 20 --autoplay", 400},       {"--rows 6 --autoplay=merge", 36},
               {"--rows 10 --autoplay=merge", 100}, {"--rows 12 --autoplay=merge", 144}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The cases overwrite one dump file in turn. The exit code is asserted before reading, so a
    // run that fails is not judged by the dump of the case before it.
    ProcessResult r = Puzzle(Common() + c.args + " --dump-state " + Path("auto.json"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("autoplay: every piece is home after"), std::string::npos) << r.out;
    auto d = ReadJson(Path("auto.json"));
    ASSERT_EQ(d["pieces"].size(), static_cast<size_t>(c.pieces));
    for (const auto& p : d["pieces"]) EXPECT_EQ(p["place"], "home");
    // One point a piece: with every piece home, a higher score would mean one was counted twice.
    // The sound count below checks the same thing by another route.
    EXPECT_EQ(d["score"]["currentScore"], c.pieces);
    EXPECT_EQ(d["audio"]["effectsPlayed"]["DAT_PUZZLE_2"], c.pieces);
    EXPECT_TRUE(d["groups"].empty());
  }
}

// Every piece home, each counted once, no group left.
void ExpectSolved(const nlohmann::json& d, int pieces) {
  // ASSERT needs a function returning void and leaves only this helper; the calling test carries
  // on with its next case.
  ASSERT_EQ(d["pieces"].size(), static_cast<size_t>(pieces));
  for (const auto& p : d["pieces"]) EXPECT_EQ(p["place"], "home");
  EXPECT_EQ(d["score"]["currentScore"], pieces);
  EXPECT_TRUE(d["groups"].empty());
  EXPECT_EQ(d["scene"], "Gameplay");
}

TEST_F(Cli, AutoplayFinishesEverySizeInEveryModeForSeveralSeeds) {
  struct Case {
    int rows;
    std::string mode;
    int seed;
  };
  std::vector<Case> cases;
  const std::string modes[] = {"--autoplay", "--autoplay=merge", "--rotate --autoplay",
                               "--rotate --autoplay=merge"};
  const int sizes[] = {6, 8, 10, 11, 12, 20};
  int k = 0;
  // Six sizes by four modes make 24 cases. The seed runs 1, 2, 3, 4 in step with the modes, so
  // plain --autoplay gets 1 and --rotate --autoplay=merge gets 4 at each size; adding a mode would
  // shift this pairing.
  for (int rows : sizes)
    for (const std::string& mode : modes) cases.push_back({rows, mode, 1 + k++ % 4});
  // Runs that once ended with a tap on the home button.
  for (auto [rows, seed] : {std::pair{8, 1}, {6, 3}, {8, 3}, {11, 3}, {10, 1}})
    cases.push_back({rows, "--rotate --autoplay", seed});
  // Wider screens: the tray shows more slots, and its first one sits nearer the screen's edge.
  cases.push_back({6, "--rotate --autoplay --screen 1080x1920", 1});
  cases.push_back({10, "--rotate --autoplay=merge --screen 1080x1080", 2});
  // The smallest board: a piece's cell lies far from its pivot, so some drops from the tray
  // first go to a spot on the board.
  cases.push_back({2, "--rotate --autoplay=merge", 3});
  std::vector<std::string> args;
  // The runs overlap in time, so each case needs a dump file of its own, found again below by the
  // same index.
  for (size_t i = 0; i < cases.size(); ++i)
    args.push_back(Common() + "--rows " + std::to_string(cases[i].rows) + " " + cases[i].mode +
                   " --seed " + std::to_string(cases[i].seed) + " --dump-state " +
                   Path("auto" + std::to_string(i) + ".json"));
  // All runs are over before the first check. A failed ASSERT below leaves later cases unchecked,
  // though they did run.
  const auto results = Puzzles(args);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(args[i]);
    ASSERT_EQ(results[i].code, 0) << results[i].out;
    EXPECT_NE(results[i].out.find("autoplay: every piece is home after"), std::string::npos);
    ExpectSolved(ReadJson(Path("auto" + std::to_string(i) + ".json")),
                 cases[i].rows * cases[i].rows);
  }
}

TEST_F(Cli, AutoplayFinishesResumedBoards) {
  // Stays in scope for the whole test, since both rounds of runs name its address.
  ServedPack pack(Path("pack"));
  ASSERT_GT(pack.port, 0);
  const std::string base = pack.base();
  const std::string link = base + kArtLink;
  // A board left partway (the end of a headless run saves it, often with a piece in the
  // finger), then played on by the bot from its save.
  struct Case {
    std::string first;
    int frames;
    std::string then;
    int rows;
  } cases[] = {{"--rows 5 --rotate --autoplay", 300, "--autoplay", 5},
               {"--rows 6 --rotate --autoplay=merge", 900, "--autoplay=merge", 6},
               {"--rows 8 --rotate --autoplay", 700, "--autoplay=merge", 8},
               {"--rows 10 --autoplay=merge", 1500, "--autoplay", 10},
               {"--rows 12 --rotate --autoplay=merge", 3000, "--autoplay=merge", 12}};
  std::vector<std::string> first, then;
  // Each case has its own data folder, shared by its two runs alone: parallel cases cannot mix
  // their saves, and `then[i]` resumes exactly what `first[i]` left.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string common = "--headless --data-dir " + Path("data" + std::to_string(i)) +
                               " --asset-server " + base + " --link " + link + " ";
    first.push_back(common + cases[i].first + " --frames " + std::to_string(cases[i].frames) +
                    " --dump-state " + Path("first" + std::to_string(i) + ".json"));
    // No frame limit here, unlike the first round: the bot has to play the board to its end.
    then.push_back(common + "--resume " + cases[i].then + " --dump-state " +
                   Path("then" + std::to_string(i) + ".json"));
  }
  // The first batch must be complete before the second starts, because the saves it leaves are the
  // second batch's input.
  const auto stopped = Puzzles(first);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(first[i]);
    ASSERT_EQ(stopped[i].code, 1) << stopped[i].out;  // stopped before the end, as planned
    const auto d = ReadJson(Path("first" + std::to_string(i) + ".json"));
    int outOfTray = 0;
    // Adds 1 for a piece in any place but the tray, home included. At least one is required, or
    // the second round would be resuming an untouched board.
    for (const auto& p : d["pieces"]) outOfTray += p["place"] != "tray";
    ASSERT_GT(outOfTray, 0);
  }
  const auto resumed = Puzzles(then);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(then[i]);
    ASSERT_EQ(resumed[i].code, 0) << resumed[i].out;
    const auto d = ReadJson(Path("then" + std::to_string(i) + ".json"));
    EXPECT_EQ(d["data"]["slots"], 1);  // the saved board, played on in its own slot
    ExpectSolved(d, cases[i].rows * cases[i].rows);
  }
}

TEST_F(Cli, PlayLevelDumpKeys) {
  ProcessResult r = Puzzle(Common() + "--rows 8 --frames 4 --dump-state " + Path("d.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  // The keys and their types: DumpSchema (tests/e2e/dump_schema_test.cpp).
  auto d = ReadJson(Path("d.json"));
  EXPECT_EQ(d["remoteConfig"]["hint_money"], 10);
  EXPECT_TRUE(d["controller"]["currClickPuzzle"].is_null());
  // 8 by 8 pieces.
  EXPECT_EQ(d["score"]["totalScore"], 64);
  EXPECT_EQ(d["data"]["slotIndex"], -1);  // no save yet
  // The end of the run is a pause: the board is in a slot now.
  ProcessResult again = Puzzle(Common() + "--rows 8 --frames 2 --dump-state " + Path("d2.json"));
  ASSERT_EQ(again.code, 0) << again.out;
  // The dump precedes the save at the end of a run, as the -1 above shows, so the one slot counted
  // here was left by the first run.
  EXPECT_EQ(ReadJson(Path("d2.json"))["data"]["slots"], 1);
}

TEST_F(Cli, AdvertSettingsAndTheirRecordInTheDump) {
  // Once without a board size and once with one; the same advert record is expected of both.
  for (const char* scene : {"--frames 3", "--rows 3 --frames 3"}) {
    ProcessResult r = Puzzle(Common() + scene + " --ads online=0 --dump-state " + Path("d.json"));
    ASSERT_EQ(r.code, 0) << r.out;
    auto d = ReadJson(Path("d.json"));
    // The advert manager starts the network at boot; offline, no banner loads.
    EXPECT_EQ(d["ads"]["initialized"], true) << scene;
    EXPECT_EQ(d["ads"]["listener"], "AdManager") << scene;
    EXPECT_EQ(d["ads"]["bannerShown"], false) << scene;
    EXPECT_TRUE(d["ads"]["bannerRect"].is_null()) << scene;
    // An empty object, not null: the key must be there even when nothing was shown. The toasts
    // below are likewise an empty array.
    EXPECT_EQ(d["ads"]["interstitialsShown"], nlohmann::json::object()) << scene;
    EXPECT_EQ(d["ads"]["rewardedShown"], 0) << scene;
    EXPECT_TRUE(d["ads"]["showing"].is_null()) << scene;
    EXPECT_EQ(d["toasts"], nlohmann::json::array()) << scene;
  }
  ProcessResult bad = Puzzle(Common() + "--frames 1 --ads fill=1.5");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.out.find("--ads: fill must be a number from 0 to 1, not \"1.5\""),
            std::string::npos)
      << bad.out;
}

TEST_F(Cli, ALinkIsDownloadedPlayedSavedAndResumed) {
  ServedPack pack(Path("pack"));
  ASSERT_GT(pack.port, 0);
  const std::string base = pack.base();
  const std::string link = base + kArtLink;
  // Both runs use the same data folder and link, which is what lets --resume find the board the
  // first one saved.
  const std::string common = Common() + "--asset-server " + base + " --link " + link + " ";
  ProcessResult first =
      Puzzle(common + "--rows 6 --autoplay --frames 500 --dump-state " + Path("a.json"));
  ASSERT_EQ(first.code, 1) << first.out;  // stopped before the end: the bot says so
  auto a = ReadJson(Path("a.json"));
  EXPECT_EQ(a["data"]["contentLink"], link);
  const int placed = a["score"]["currentScore"];
  // With nothing placed, the comparisons after the resume would hold even if no progress had been
  // restored.
  EXPECT_GT(placed, 0) << first.out;
  // The end of the run paused the game, which saved the board; resume it.
  ProcessResult second = Puzzle(common + "--resume --frames 5 --dump-state " + Path("b.json"));
  ASSERT_EQ(second.code, 0) << second.out;
  auto b = ReadJson(Path("b.json"));
  EXPECT_EQ(b["data"]["slots"], 1);
  EXPECT_EQ(b["data"]["slotIndex"], 0);
  EXPECT_EQ(b["data"]["inCompletedLink"], 1);
  EXPECT_EQ(b["score"]["currentScore"], placed);
  // Counted from the pieces themselves, apart from the score, so a restored score with pieces back
  // in the tray would fail.
  int home = 0;
  for (const auto& p : b["pieces"]) home += p["place"] == "home";
  EXPECT_EQ(home, placed);
  // No saved board for another link: a clear message.
  ProcessResult none = Puzzle(
      Common() + "--asset-server " + base + " --link " + base +
      "GameAssets/Quarnival/quarnival-Thumbnail/ArtAsset/ArtAsset_006_1280x1280.jpg --resume");
  // The data folder does hold a save, but for picture 005 and not 006, so the refusal depends on
  // the link. The code is 1, where malformed arguments give 2.
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.out.find("no saved board"), std::string::npos) << none.out;
}

// The music is made at the first start and kept in the cache folder; a kept track that is not
// whole is made again.
TEST_F(Cli, TheMusicIsMadeOnceAndKeptWholeInTheCache) {
  // Moves the cache into the test's folder, so the first run finds no kept music and the user's
  // own cache is left alone.
  const std::string env = "XDG_CACHE_HOME=" + Path("cache");
  const std::string args = Common() + "--rows 3 --frames 2 --dump-state " + Path("d.json");
  ASSERT_EQ(Puzzle(args, "-music", env).code, 0);
  std::vector<fs::path> kept;
  for (const auto& e : fs::recursive_directory_iterator(Path("cache/puzzle/music")))
    if (e.path().extension() == ".wav") kept.push_back(e.path());
  // Also guards the indexing below. Directory order is unspecified, so kept[0] and kept[1] are
  // just two different tracks.
  ASSERT_EQ(kept.size(), 4u);
  const auto size = fs::file_size(kept[0]);
  const auto written = fs::last_write_time(kept[1]);
  // Cut to half its length, the file still exists under its name, so a check for mere presence
  // would accept it.
  fs::resize_file(kept[0], size / 2);
  const ProcessResult again = Puzzle(args, "-music", env);
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(fs::file_size(kept[0]), size) << "made again";
  // An unchanged write time shows the second track was not rewritten; its size alone would look
  // the same after a remake.
  EXPECT_EQ(fs::last_write_time(kept[1]), written) << "a whole one is kept as it is";
  EXPECT_NE(again.out.find("[audio.kept-track-remade]"), std::string::npos) << again.out;
  const std::string track = ReadJson(Path("d.json"))["audio"]["musicTrack"];
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(track.rfind("THEME_SONG_", 0), 0u)
      << "a kept track plays under its own name: " << track;
}
