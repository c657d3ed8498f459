/*
 * Drives the analytics client against a real folder: each test points the data path into a
 * temporary folder, switches collection on, off or to holding, logs events and reads the resulting
 * file back line by line as JSON. What the client reports about trouble is checked separately,
 * through the captured log lines. The data path is global state, so the fixture saves it before a
 * test and restores it afterwards. A last test checks the time format that the event records use.
 */
#include "platform/services/analytics_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/services/utc_time.h"
#include "platform/storage/json.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

class AnalyticsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Application::persistentDataPath;
    Application::persistentDataPath = dir / "data";  // not there yet: made on the first event
  }
  void TearDown() override { Application::persistentDataPath = saved_; }
  int Count(const std::string& id) const {
    int n = 0;
    // rfind with position 0 can match only at the start of the line, so this counts lines that
    // begin with the id, not lines that merely mention it.
    for (const auto& l : log.lines()) n += l.rfind(id, 0) == 0;
    return n;
  }
  // Every line of the file, parsed.
  std::vector<nlohmann::json> Records() const {
    std::vector<nlohmann::json> out;
    std::istringstream in(dir.Read("data/analytics.jsonl"));
    // The newline that ends the last record yields no extra entry, but a blank line in between
    // would reach ParseJson, which refuses empty text, and the test would fail.
    for (std::string line; std::getline(in, line);) {
      nlohmann::json record;
      std::string error;
      // An ASSERT cannot be used in a function that returns a value. A line that does not parse is
      // still added, as null, so the record count stays true.
      EXPECT_TRUE(ParseJson(line, record, &error)) << line << ": " << error;
      out.push_back(record);
    }
    return out;
  }

  TempFolder dir;
  AnalyticsClient client;
  LogCapture log;

 private:
  std::string saved_;
};

TEST_F(AnalyticsClientTest, EventsAreAppendedAsJsonLinesWithTheirTime) {
  dir.Write("data/analytics.jsonl", "{\"time\":\"earlier\",\"event\":\"old\",\"params\":{}}\n");
  client.SetCollectionEnabled(true);
  std::string before = FormatUtcTime(std::chrono::system_clock::now());
  client.LogEvent("use_hint");
  client.LogEvent("open_scene", "scene_name", "COIN_BANK_PANEL");
  // The line feed inside the value has to be escaped in the file. Written raw, it would split this
  // record over two lines and break the count of four.
  client.LogEvent("quote\"d", "map_size", "6 x 6 \"é\"\n");
  std::string after = FormatUtcTime(std::chrono::system_clock::now());

  auto records = Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0]["event"], "old");  // appended, never rewritten
  EXPECT_EQ(records[1]["event"], "use_hint");
  EXPECT_EQ(records[1]["params"], nlohmann::json::object());
  EXPECT_EQ(records[2]["event"], "open_scene");
  EXPECT_EQ(records[2]["params"], (nlohmann::json{{"scene_name", "COIN_BANK_PANEL"}}));
  EXPECT_EQ(records[3]["event"], "quote\"d");
  EXPECT_EQ(records[3]["params"]["map_size"], "6 x 6 \"é\"\n");
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  // Record 0 is the hand-written one whose time is "earlier", which is no timestamp, so the check
  // starts at 1.
  for (size_t i = 1; i < records.size(); ++i) {
    std::string time = records[i]["time"];
    EXPECT_TRUE(std::regex_match(time, iso)) << time;
    // The format has a fixed width and runs from year down to millisecond, so comparing the texts
    // compares the times.
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnalyticsClientTest, NothingIsWrittenWhileCollectionIsOff) {
  EXPECT_FALSE(client.collectionEnabled());  // off until the game's start-up says otherwise
  client.LogEvent("use_hint");
  EXPECT_FALSE(std::filesystem::exists(dir / "data/analytics.jsonl"));
  // Switching on does not bring back the event logged while collection was off. Without HoldEvents
  // it is gone, which leaves home_scene as the one record.
  client.SetCollectionEnabled(true);
  client.LogEvent("home_scene");
  client.SetCollectionEnabled(false);
  client.LogEvent("rate_star", "star_rate", "4");
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["event"], "home_scene");
}

TEST_F(AnalyticsClientTest, AnUnwritableFolderCostsOneLineAndTheGameGoesOn) {
  dir.Write("plain-file", "not a folder");
  // A regular file stands where a parent folder is needed, so the folder cannot be made, whatever
  // permissions the tests run with.
  Application::persistentDataPath = dir / "plain-file/data";
  client.SetCollectionEnabled(true);
  client.LogEvent("use_hint");
  client.LogEvent("open_scene", "scene_name", "CATEGORIES_PANEL");
  client.LogEvent("home_scene");
  EXPECT_EQ(Count("[analytics.write-failed]"), 1);
  EXPECT_EQ(log.lines().size(), 1u);

  // Once writing works again events are kept, and a new failure is reported again.
  Application::persistentDataPath = dir / "data";
  client.LogEvent("playing_scene");
  ASSERT_EQ(Records().size(), 1u);
  // The open path has just worked, so the failure is forced by putting a folder where the file
  // was. The two events after it add one report, giving 2 in total: one for each run of failures.
  std::filesystem::remove(dir / "data/analytics.jsonl");
  std::filesystem::create_directory(dir / "data/analytics.jsonl");  // the file's name is taken
  client.LogEvent("use_hint");
  client.LogEvent("use_hint");
  EXPECT_EQ(Count("[analytics.write-failed]"), 2);
}

TEST_F(AnalyticsClientTest, HeldEventsAreWrittenInOrderOnceCollectionIsOn) {
  client.HoldEvents();
  const std::string before = FormatUtcTime(std::chrono::system_clock::now());
  client.LogEvent("playing_scene");
  client.LogEvent("game_mode", "game_mode", "normal_mode");
  EXPECT_FALSE(std::filesystem::exists(dir / "data/analytics.jsonl"));
  EXPECT_EQ(client.heldEvents(), 2u);
  client.SetCollectionEnabled(true);
  client.LogEvent("home_scene");
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["event"], "playing_scene");
  EXPECT_GE(records[0]["time"].get<std::string>(), before);  // the time it was logged
  EXPECT_EQ(records[1]["params"]["game_mode"], "normal_mode");
  EXPECT_EQ(records[2]["event"], "home_scene");
  EXPECT_EQ(client.heldEvents(), 0u);
}

TEST_F(AnalyticsClientTest, HeldEventsAreDroppedWhenCollectionIsSwitchedOffAndBounded) {
  client.HoldEvents();
  client.LogEvent("use_hint");
  // Switching off empties the queue and also ends the holding. Collection then comes on with
  // nothing to write, and not even the file is made.
  client.SetCollectionEnabled(false);
  client.LogEvent("use_hint");  // no longer held
  client.SetCollectionEnabled(true);
  EXPECT_FALSE(std::filesystem::exists(dir / "data/analytics.jsonl"));

  client.SetCollectionEnabled(false);
  client.HoldEvents();
  // Five events more than fit: the queue stays at kMaxHeld and the overflow is reported once, not
  // five times.
  for (size_t i = 0; i < AnalyticsClient::kMaxHeld + 5; ++i) client.LogEvent("use_hint");
  EXPECT_EQ(client.heldEvents(), AnalyticsClient::kMaxHeld);
  EXPECT_EQ(Count("[analytics.held-full]"), 1);
  client.SetCollectionEnabled(true);
  EXPECT_EQ(Records().size(), AnalyticsClient::kMaxHeld);
}

TEST(UtcTimeTest, FormatsInUtcWithMilliseconds) {
  using namespace std::chrono;
  // 42 ms must be padded to .042, and 29 February 2000 must exist. Minus 1 ms must round down to
  // the second before 1970 and give .999; rounding towards zero would land in the wrong second.
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1717232703042, "2024-06-01T09:05:03.042Z"},
      {951782400999, "2000-02-29T00:00:00.999Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUtcTime(system_clock::time_point(milliseconds(c.ms))), c.text);
}

}  // namespace
}  // namespace engine
