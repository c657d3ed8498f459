/*
 * Checks PlayerPrefs against a real prefs.json in a temporary folder: what survives a reload, what
 * reaches the disk after a change, and how damaged, unreadable or unwritable files are handled.
 * The fixture redirects Application::persistentDataPath and resets PlayerPrefs, both static state
 * that would otherwise leak between tests. A test prepares the folder, calls PlayerPrefs, then
 * compares the file and the captured log lines. ResetForTests in the middle of a test drops the
 * values in memory, so the reads after it come from disk.
 */
#include "platform/storage/player_prefs.h"

#include <gtest/gtest.h>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/storage/file_system.h"
#include "platform/storage/json.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Application::persistentDataPath;
    Application::persistentDataPath = dir.path();
    PlayerPrefs::ResetForTests();
  }
  void TearDown() override {
    Application::persistentDataPath = saved_;
    PlayerPrefs::ResetForTests();
  }
  // Lines starting with that identifier.
  int Count(const std::string& id) const {
    int n = 0;
    // rfind with position 0 can match only at the start of the line, so a match adds 1 and an
    // identifier further in adds 0.
    for (const auto& l : log.lines()) n += l.rfind(id, 0) == 0;
    return n;
  }
  nlohmann::json OnDisk() const {
    nlohmann::json doc;
    std::string error;
    // A missing file reads as empty text, which is not JSON, and so fails here too. ASSERT cannot
    // be used, since it needs a void function.
    EXPECT_TRUE(ParseJson(dir.Read("prefs.json"), doc, &error)) << error;
    return doc;
  }

  TempFolder dir;
  LogCapture log;

 private:
  std::string saved_;
};

TEST_F(PlayerPrefsTest, ValuesSurviveANewLoadWithTheirTypes) {
  PlayerPrefs::SetInt("coins", 250);
  PlayerPrefs::SetInt("lowest", INT32_MIN);
  PlayerPrefs::SetString("player", "Zoë");
  PlayerPrefs::SetString("empty", "");
  PlayerPrefs::SetInt("gone", 1);
  PlayerPrefs::DeleteKey("gone");
  PlayerPrefs::SetInt("switched", 7);
  PlayerPrefs::SetString("switched", "seven");  // one key, one value

  PlayerPrefs::ResetForTests();  // as a new process would
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);
  EXPECT_EQ(PlayerPrefs::GetInt("lowest"), INT32_MIN);
  EXPECT_EQ(PlayerPrefs::GetString("player"), "Zoë");
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  // A stored empty string is a value, so the fallback stays unused.
  EXPECT_EQ(PlayerPrefs::GetString("empty", "fallback"), "");
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  EXPECT_EQ(PlayerPrefs::GetInt("gone", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("switched"), "seven");
  // Types stay apart.
  EXPECT_EQ(PlayerPrefs::GetInt("switched", -1), -1);
  // Text read as a number gives the fallback, not a conversion.
  EXPECT_EQ(PlayerPrefs::GetInt("player", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("coins", "none"), "none");
  EXPECT_FALSE(PlayerPrefs::HasKey("never set"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlayerPrefsTest, EveryChangeIsOnDiskAtOnce) {
  PlayerPrefs::SetInt("level", 3);
  EXPECT_EQ(OnDisk(), nlohmann::json({{"level", 3}}));
  PlayerPrefs::SetString("name", "a");
  PlayerPrefs::SetInt("level", 4);
  EXPECT_EQ(OnDisk(), nlohmann::json({{"level", 4}, {"name", "a"}}));
  PlayerPrefs::DeleteKey("level");
  EXPECT_EQ(OnDisk(), nlohmann::json({{"name", "a"}}));
  PlayerPrefs::DeleteAll();
  // Clearing leaves a file that holds an empty object; the file itself stays.
  EXPECT_EQ(OnDisk(), nlohmann::json::object());
  EXPECT_EQ(dir.List(), std::vector<std::string>({"prefs.json"}));
}

TEST_F(PlayerPrefsTest, ABrokenFileIsKeptAsideAndReportedOnce) {
  dir.Write("prefs.json", "{\"coins\": 12,");
  // This first read meets the cut-off file; the calls after it must not report it again.
  EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
  EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
  PlayerPrefs::SetInt("coins", 5);
  PlayerPrefs::GetInt("coins");
  EXPECT_EQ(Count("[prefs.broken]"), 1);
  EXPECT_EQ(log.lines().size(), 1u);

  auto names = dir.List();
  // In the sorted list prefs.json comes first, as it is a prefix of the longer name. ASSERT guards
  // the indexing below.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "prefs.json");
  EXPECT_EQ(names[1].rfind("prefs.json.broken-", 0), 0u) << names[1];
  EXPECT_EQ(dir.Read(names[1]), "{\"coins\": 12,");
  EXPECT_NE(log.lines()[0].find(names[1]), std::string::npos)
      << log.lines()[0];  // says where it went
  EXPECT_EQ(OnDisk(), nlohmann::json({{"coins", 5}}));

  PlayerPrefs::ResetForTests();
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
  EXPECT_EQ(Count("[prefs.broken]"), 1);
}

TEST_F(PlayerPrefsTest, ValidJsonThatIsNotPrefsCountsAsBroken) {
  // The last text begins with a complete object, so a parser that stopped there would find the key
  // a.
  for (const char* text : {"[1, 2]", "\"text\"", "", "{\"a\": 1} trailing"}) {
    SCOPED_TRACE(text);
    log.Clear();
    dir.Write("prefs.json", text);
    PlayerPrefs::ResetForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(Count("[prefs.broken]"), 1);
    EXPECT_FALSE(FileSystem::Exists(dir / "prefs.json"));
  }
}

TEST_F(PlayerPrefsTest, EntriesOfOtherTypesAreDroppedWithAWarning) {
  // The value of big is 2^32, too large for 32 bits, and must be dropped, not cut down to 0.
  dir.Write("prefs.json",
            R"({"ok": 1, "text": "t", "big": 4294967296, "float": 1.5, "flag": true,
                "list": [1], "none": null})");
  EXPECT_EQ(PlayerPrefs::GetInt("ok"), 1);
  EXPECT_EQ(PlayerPrefs::GetString("text"), "t");
  for (const char* key : {"big", "float", "flag", "list", "none"})
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
  EXPECT_EQ(Count("[prefs.skipped]"), 5);
  EXPECT_EQ(Count("[prefs.broken]"), 0);
}

TEST_F(PlayerPrefsTest, AFileThatCannotBeReadIsNeverOverwritten) {
  std::filesystem::create_directories(dir / "prefs.json/inside");  // a folder in its place
  PlayerPrefs::SetInt("coins", 9);
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 9);  // kept in memory
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "prefs.json/inside"));
  EXPECT_EQ(Count("[prefs.unreadable]"), 1);
}

TEST_F(PlayerPrefsTest, WriteFailuresAreReportedOnceAndValuesStayInMemory) {
  dir.Write("blocker", "x");
  // The parent, blocker, is a plain file, so creating a folder below it fails.
  Application::persistentDataPath = dir / "blocker/data";  // a folder that cannot exist
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(Count("[prefs.write-failed]"), 1);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PlayerPrefsTest, FollowsTheDataFolder) {
  PlayerPrefs::SetInt("where", 1);
  TempFolder other;
  Application::persistentDataPath = other.path();
  // There is no reset here: the changed path alone must make PlayerPrefs turn to the other folder.
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));
  PlayerPrefs::SetInt("where", 2);
  Application::persistentDataPath = dir.path();
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
  EXPECT_EQ(PlayerPrefs::path(), dir / "prefs.json");
  Application::persistentDataPath = other.path();
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 2);
}

}  // namespace
}  // namespace engine
