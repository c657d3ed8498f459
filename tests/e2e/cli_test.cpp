// Runs the game executable as a player's tools would and checks what it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "asset_server.h"
#include "pack_builder.h"

namespace fs = std::filesystem;

namespace {

struct ProcessResult {
  int code = -1;
  std::string out;
};

ProcessResult Puzzle(const std::string& args) {
  const std::string log =
      fs::temp_directory_path() / ("puzzle-cli-" + std::to_string(::getpid()) + ".log");
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
                          PUZZLE_BINARY + " " + args + " >" + log + " 2>&1";
  ProcessResult r;
  int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  r.out.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(log);
  return r;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("puzzle-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Common() const { return "--headless --data-dir " + Path("data") + " "; }
  fs::path dir_;
};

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
  EXPECT_EQ(d["board"]["totalCorner"], 20);
  EXPECT_FLOAT_EQ(d["board"]["trayWidth"].get<float>(), 7200.0f);
  EXPECT_EQ(d["pieces"][0]["place"], "tray");
  EXPECT_EQ(d["pieces"][0]["parent"], "Content");
  EXPECT_GT(fs::file_size(Path("s.png")), 10000u);
}

TEST_F(Cli, ScriptedDumpsAndQuit) {
  std::ofstream(Path("in.txt")) << "# two dumps\n2 dump " << Path("a.json") << "\n5 dump "
                                << Path("b.json") << "\n7 quit\n";
  ProcessResult r = Puzzle(Common() + "--rows 8 --rotate --frames 100 --input " + Path("in.txt") +
                           " --dump-state " + Path("end.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadJson(Path("a.json"))["frame"], 1);
  EXPECT_EQ(ReadJson(Path("b.json"))["frame"], 4);
  auto end = ReadJson(Path("end.json"));
  EXPECT_EQ(end["frame"], 6);
  EXPECT_TRUE(end["board"]["isRotatingMode"].get<bool>());
}

TEST_F(Cli, WrongInputStopsWithCodeTwo) {
  std::ofstream(Path("bad.txt")) << "1 down 0 10 10\n2 wiggle 0\n";
  ProcessResult r = Puzzle(Common() + "--input " + Path("bad.txt"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
  EXPECT_EQ(Puzzle("--rows 50").code, 2);
  EXPECT_EQ(Puzzle("--what").code, 2);
  ProcessResult help = Puzzle("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--dump-state"), std::string::npos);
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
    ProcessResult r = Puzzle(Common() + c.args + " --dump-state " + Path("auto.json"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("autoplay: every piece is home after"), std::string::npos) << r.out;
    auto d = ReadJson(Path("auto.json"));
    ASSERT_EQ(d["pieces"].size(), static_cast<size_t>(c.pieces));
    for (const auto& p : d["pieces"]) EXPECT_EQ(p["place"], "home");
    EXPECT_EQ(d["score"]["currentScore"], c.pieces);
    EXPECT_EQ(d["audio"]["effectsPlayed"]["DAT_PUZZLE_2"], c.pieces);
    EXPECT_TRUE(d["groups"].empty());
  }
}

TEST_F(Cli, PlayLevelDumpKeys) {
  ProcessResult r = Puzzle(Common() + "--rows 8 --frames 4 --dump-state " + Path("d.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  // The keys and their types: DumpSchema (tests/e2e/dump_schema_test.cpp).
  auto d = ReadJson(Path("d.json"));
  EXPECT_EQ(d["remoteConfig"]["hint_money"], 10);
  EXPECT_TRUE(d["controller"]["currClickPuzzle"].is_null());
  EXPECT_EQ(d["score"]["totalScore"], 64);
  EXPECT_EQ(d["data"]["slotIndex"], -1);  // no save yet
  // The end of the run is a pause: the board is in a slot now.
  ProcessResult again = Puzzle(Common() + "--rows 8 --frames 2 --dump-state " + Path("d2.json"));
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(ReadJson(Path("d2.json"))["data"]["slots"], 1);
}

TEST_F(Cli, ALinkIsDownloadedPlayedSavedAndResumed) {
  puzzle_assets::PackBuilder builder(Path("pack"), puzzle_assets::DefaultPackEntries());
  puzzle_assets::AssetServer server(Path("pack"), &builder);
  const int port = server.Start(0);
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  const std::string link =
      base + "GameAssets/Quarnival/quarnival-Thumbnail/ArtAsset/ArtAsset_005_1280x1280.jpg";
  const std::string common = Common() + "--asset-server " + base + " --link " + link + " ";
  ProcessResult first =
      Puzzle(common + "--rows 6 --autoplay --frames 500 --dump-state " + Path("a.json"));
  ASSERT_EQ(first.code, 1) << first.out;  // stopped before the end: the bot says so
  auto a = ReadJson(Path("a.json"));
  EXPECT_EQ(a["data"]["contentLink"], link);
  const int placed = a["score"]["currentScore"];
  EXPECT_GT(placed, 0) << first.out;
  // The end of the run paused the game, which saved the board; resume it.
  ProcessResult second = Puzzle(common + "--resume --frames 5 --dump-state " + Path("b.json"));
  ASSERT_EQ(second.code, 0) << second.out;
  auto b = ReadJson(Path("b.json"));
  EXPECT_EQ(b["data"]["slots"], 1);
  EXPECT_EQ(b["data"]["slotIndex"], 0);
  EXPECT_EQ(b["data"]["inCompletedLink"], 1);
  EXPECT_EQ(b["score"]["currentScore"], placed);
  int home = 0;
  for (const auto& p : b["pieces"]) home += p["place"] == "home";
  EXPECT_EQ(home, placed);
  // No saved board for another link: a clear message.
  ProcessResult none = Puzzle(
      Common() + "--asset-server " + base + " --link " + base +
      "GameAssets/Quarnival/quarnival-Thumbnail/ArtAsset/ArtAsset_006_1280x1280.jpg --resume");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.out.find("no saved board"), std::string::npos) << none.out;
}
