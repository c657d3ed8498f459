// What a headless run leaves in the player's folders, and what it records.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class HeadlessData : public ::testing::Test {
 protected:
  // Makes the folders that Run hands over as HOME and TMPDIR. The data and cache folders are left
  // out, so what appears there comes from the run.
  void SetUp() override {
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "tmp");
  }

  // Runs the game with the player's folders and the temporary folder inside dir_.
  int Run(const std::string& args) {
    // The log is overwritten by each run, so Log() shows the latest one.
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME=" + (dir_ / "home").string() +
        " XDG_DATA_HOME=" + (dir_ / "home/data").string() +
        " XDG_CACHE_HOME=" + (dir_ / "home/cache").string() + " TMPDIR=" + (dir_ / "tmp").string() +
        " " + PUZZLE_BINARY + " " + args + " >" + (dir_ / "log").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    // A run that did not exit normally gives -1, which no exit code can equal, so comparing with 0
    // covers both cases.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(dir_ / "log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  engine::TempFolder tmp_{"puzzle-headless-data"};
  const fs::path dir_{tmp_.path()};
};

}  // namespace

TEST_F(HeadlessData, WithoutDataDirTheRunKeepsOutOfThePlayersData) {
  ASSERT_EQ(Run("--headless --rows 10 --frames 5"), 0) << Log();
  // A second way of running, by autoplay instead of a number of frames, has to leave the folders
  // just as untouched.
  ASSERT_EQ(Run("--headless --rows 6 --autoplay"), 0) << Log();
  EXPECT_FALSE(fs::exists(dir_ / "home/data/puzzle")) << "the player's data folder was written";
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "the temporary data folder was left behind";
}

TEST_F(HeadlessData, AnExplicitDataDirIsKept) {
  // The test does not create this folder, so the run has to do so before it can save.
  const fs::path data = dir_ / "mine";
  ASSERT_EQ(Run("--headless --data-dir " + data.string() + " --rows 3 --frames 3"), 0) << Log();
  EXPECT_TRUE(fs::exists(data / "SaveFile.json"));
}

TEST_F(HeadlessData, ADirectStartRecordsThePlayingScene) {
  const fs::path data = dir_ / "mine";
  ASSERT_EQ(Run("--headless --data-dir " + data.string() + " --rows 6 --frames 30"), 0) << Log();
  std::ifstream in(data / "analytics.jsonl");
  const std::string events(std::istreambuf_iterator<char>(in), {});
  // Searches the raw text, so it relies on the events being written without a space after the
  // colon.
  EXPECT_NE(events.find("\"event\":\"playing_scene\""), std::string::npos) << events;
}
