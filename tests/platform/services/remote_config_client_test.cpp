/*
 * Runs the remote config client against a local HTTP server while engine frames are pumped until
 * the fetch callback has come. A value travels from fetch through Activate to the typed reads: a
 * fetched document changes nothing until it is activated, and a key missing from it is answered by
 * its default, or by an empty static value if it has none. Failed, throttled, cached, canceled and
 * reset fetches are judged by the callback status, info(), the log and the number of requests that
 * reached the server. The final test checks value conversion alone, without a server.
 */
#include "platform/services/remote_config_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/net/frame_loop.h"
#include "platform/net/test_http_server.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using Clock = std::chrono::system_clock;
using std::chrono::seconds;

class RemoteConfigClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logWasEnabled_ = Debug::logEnabled();
    // The switch is global and the tests count log lines, so logging must be on whatever ran
    // before. TearDown puts the old setting back.
    Debug::SetLogEnabled(true);
    client.SetDefaults({{"coins", 10}, {"ratio", 0.5}, {"ads", true}, {"title", "Puzzle"}});
    HttpOptions fast;
    // Short limits let the stalled route fail in 300 ms. ResetDropsAFetchUnderWay relies on this
    // number too, because it waits until the time-out has passed.
    fast.connectTimeoutMs = 300;
    fast.totalTimeoutMs = 300;
    client.SetRequestOptions(fast);
  }
  void TearDown() override { Debug::SetLogEnabled(logWasEnabled_); }

  int Count(const std::string& id) const {
    int n = 0;
    for (const auto& l : log.lines()) n += l.rfind(id, 0) == 0;
    return n;
  }
  // Fetches and waits for the answer.
  FetchTaskStatus Fetch(seconds cacheExpiration = seconds(0)) {
    // Stays empty until the callback has run, which tells "no answer yet" apart from every real
    // status. The default age of zero makes each plain Fetch() go to the server instead of the
    // cache.
    std::optional<FetchTaskStatus> status;
    client.FetchAsync(cacheExpiration, [&](FetchTaskStatus s) { status = s; });
    EXPECT_TRUE(RunFramesUntil(engine, [&] { return status.has_value(); }));
    return status.value_or(FetchTaskStatus::Canceled);
  }
  void ExpectDefaults() {
    EXPECT_EQ(client.GetLong("coins"), 10);
    EXPECT_EQ(client.GetDouble("ratio"), 0.5);
    EXPECT_TRUE(client.GetBool("ads"));
    EXPECT_EQ(client.GetString("title"), "Puzzle");
    EXPECT_EQ(client.GetValue("coins").source, ValueSource::Default);
  }

  // Members are destroyed in reverse order, so the client goes before the engine and the server it
  // was used with. Keep it declared after them.
  TestHttpServer server;
  Engine engine;
  RemoteConfigClient client;
  LogCapture log;
  bool logWasEnabled_ = true;
};

TEST_F(RemoteConfigClientTest, BeforeAnyFetchTheDefaultsAnswer) {
  ExpectDefaults();
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::NoFetchYet);
  // A key with neither a remote value nor a default is no error: it reads as 0, false or empty
  // text, and only its Static source shows that it is unknown.
  ConfigValue none = client.GetValue("unknown");
  EXPECT_EQ(none.source, ValueSource::Static);
  EXPECT_EQ(client.GetLong("unknown"), 0);
  EXPECT_FALSE(client.GetBool("unknown"));
  EXPECT_EQ(client.GetString("unknown"), "");
}

TEST_F(RemoteConfigClientTest, FetchedValuesHoldOnlyOnceActivated) {
  server.Serve("/config.json",
               R"({"coins": 25, "ratio": 2, "ads": false, "title": "Jigsaw", "extra": "new"})");
  client.SetFetchUrl(server.Url("/config.json"));
  EXPECT_FALSE(client.Activate());  // nothing fetched yet

  Clock::time_point before = Clock::now();
  std::optional<FetchTaskStatus> status;
  client.FetchAsync(seconds(0), [&](FetchTaskStatus s) { status = s; });
  // No frame has run since FetchAsync, so the status must already have changed inside that call.
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Pending);
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return status.has_value(); }));
  EXPECT_EQ(*status, FetchTaskStatus::Completed);
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_GE(client.info().fetchTime, before);
  EXPECT_LE(client.info().fetchTime, Clock::now());
  ExpectDefaults();  // fetched, not active

  EXPECT_TRUE(client.Activate());
  EXPECT_EQ(client.GetLong("coins"), 25);
  EXPECT_EQ(client.GetDouble("ratio"), 2.0);  // an integer is a number
  EXPECT_FALSE(client.GetBool("ads"));
  EXPECT_EQ(client.GetString("title"), "Jigsaw");
  EXPECT_EQ(client.GetString("extra"), "new");
  EXPECT_EQ(client.GetValue("coins").source, ValueSource::Remote);
  EXPECT_FALSE(client.Activate());  // nothing new
  EXPECT_EQ(server.LastHeaders("/config.json").find("Cache-Control")->second, "no-cache");

  // A newer document replaces the whole set: keys it leaves out fall back to their defaults.
  server.Serve("/config.json", R"({"ads": false})");
  // The age of zero matters here: the first document is only moments old, and a longer age would
  // let it be served from the cache.
  EXPECT_EQ(Fetch(), FetchTaskStatus::Completed);
  EXPECT_TRUE(client.Activate());
  // coins was 25 in the first document and is absent from the second, so the default 10 shows
  // again. extra has no default and drops to Static.
  EXPECT_EQ(client.GetLong("coins"), 10);
  EXPECT_FALSE(client.GetBool("ads"));
  EXPECT_EQ(client.GetValue("extra").source, ValueSource::Static);
}

TEST_F(RemoteConfigClientTest, FailedFetchesKeepTheValuesInForce) {
  RefusingPort refusing;
  server.Serve("/error", "oops", 500);
  server.Stall("/stalled");
  // Two groups by log line. Without a usable answer (refused, status 500, timed out, not HTTP) the
  // fetch itself failed; with an answer whose body is not acceptable, the document is malformed.
  // An array and a plain text are valid JSON, but the top level must be an object.
  const struct {
    const char* name;
    std::string url;
    const char* line;
  } cases[] = {
      {"unreachable", refusing.Url("/config.json"), "[remote-config.fetch-failed]"},
      {"server error", server.Url("/error"), "[remote-config.fetch-failed]"},
      {"stalled", server.Url("/stalled"), "[remote-config.fetch-failed]"},
      {"not http", "ftp://127.0.0.1/config.json", "[remote-config.fetch-failed]"},
      {"not JSON", server.Url("/broken"), "[remote-config.malformed]"},
      {"cut short", server.Url("/cut"), "[remote-config.malformed]"},
      {"an array", server.Url("/array"), "[remote-config.malformed]"},
      {"text", server.Url("/text"), "[remote-config.malformed]"},
      {"empty", server.Url("/empty"), "[remote-config.malformed]"},
      {"too deep", server.Url("/deep"), "[remote-config.malformed]"},
  };
  // The table above only builds addresses. The routes behind them can follow later, as long as
  // they are set before the loop fetches them.
  server.Serve("/broken", "coins = 25");
  server.Serve("/cut", R"({"coins": 25, "ads": tr)");
  server.Serve("/array", "[1, 2]");
  server.Serve("/text", "\"coins\"");
  server.Serve("/empty", "");
  // 100 arrays inside one object make 101 levels. The brackets balance, so the depth alone is what
  // gets this refused.
  server.Serve("/deep", "{\"coins\":" + std::string(100, '[') + std::string(100, ']') + "}");

  // One good fetch first: a failure must keep it.
  server.Serve("/good", R"({"coins": 30})");
  client.SetFetchUrl(server.Url("/good"));
  ASSERT_EQ(Fetch(), FetchTaskStatus::Completed);
  client.Activate();
  // Only a successful fetch may move fetchTime, so this value has to survive every case below.
  Clock::time_point goodTime = client.info().fetchTime;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the counts below cover this one fetch and a second line about
    // the same failure would show.
    log.Clear();
    client.SetFetchUrl(c.url);
    EXPECT_EQ(Fetch(), FetchTaskStatus::Faulted);
    EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(client.info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_EQ(client.info().fetchTime, goodTime);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(Count(c.line), 1);
    // A failed fetch leaves nothing waiting to be activated, and the 30 from the good fetch stays
    // in force.
    EXPECT_FALSE(client.Activate());
    EXPECT_EQ(client.GetLong("coins"), 30);
  }
}

TEST_F(RemoteConfigClientTest, AValueOfTheWrongKindKeepsItsDefault) {
  server.Serve("/config.json", R"({"coins": "25", "ratio": "half", "ads": 0, "title": 7,
                                   "more": 1.5, "fine": {"a": 1}})");
  // The kind of each default decides which remote values are accepted. Five keys clash: text for
  // coins and ratio, a number for ads and for title, and 1.5 for the integer more. Each is logged
  // and keeps its default, while the rest of the document still counts.
  client.SetDefaults({{"coins", 10},
                      {"ratio", 0.5},
                      {"ads", true},
                      {"title", "Puzzle"},
                      {"more", 3},
                      {"whole", 1.5}});
  client.SetFetchUrl(server.Url("/config.json"));
  ASSERT_EQ(Fetch(), FetchTaskStatus::Completed);
  EXPECT_TRUE(client.Activate());
  EXPECT_EQ(Count("[remote-config.wrong-type]"), 5);
  ExpectDefaults();
  EXPECT_EQ(client.GetLong("more"), 3);                            // 1.5 is no integer
  EXPECT_EQ(client.GetValue("fine").source, ValueSource::Remote);  // no default: any value

  // A number is fine where the default is a float; an integer is fine for a float default.
  server.Serve("/config.json", R"({"ratio": 3, "whole": 2.25})");
  log.Clear();
  ASSERT_EQ(Fetch(), FetchTaskStatus::Completed);
  client.Activate();
  EXPECT_EQ(Count("[remote-config.wrong-type]"), 0);
  EXPECT_EQ(client.GetDouble("ratio"), 3.0);
  EXPECT_EQ(client.GetDouble("whole"), 2.25);
}

TEST_F(RemoteConfigClientTest, A429ThrottlesLaterFetchesWithoutAskingTheServer) {
  TestHttpServer::Route busy;
  busy.status = 429;
  busy.headers.emplace("Retry-After", "120");
  server.Set("/config.json", busy);
  client.SetFetchUrl(server.Url("/config.json"));
  Clock::time_point before = Clock::now();
  EXPECT_EQ(Fetch(), FetchTaskStatus::Faulted);
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(client.info().lastFetchFailureReason, FetchFailureReason::Throttled);
  // The end time is the moment of the answer plus the 120 seconds of Retry-After. That moment lies
  // between "before" and now, which gives the two bounds.
  EXPECT_GE(client.info().throttledEndTime, before + seconds(120));
  EXPECT_LE(client.info().throttledEndTime, Clock::now() + seconds(120));
  EXPECT_EQ(Count("[remote-config.throttled]"), 1);

  // The server would now answer properly, so a hit count still at 1 and coins still at 10 show
  // that the second request was never sent. An age of zero does not get past the throttle.
  server.Serve("/config.json", R"({"coins": 99})");
  EXPECT_EQ(Fetch(), FetchTaskStatus::Faulted);
  EXPECT_EQ(client.info().lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_EQ(server.Hits("/config.json"), 1);
  ExpectDefaults();
}

TEST_F(RemoteConfigClientTest, AYoungEnoughFetchIsServedFromTheCacheUnlessTheAgeIsZero) {
  server.Serve("/config.json", R"({"coins": 11})");
  client.SetFetchUrl(server.Url("/config.json"));
  ASSERT_EQ(Fetch(seconds(3600)), FetchTaskStatus::Completed);  // nothing cached yet
  EXPECT_EQ(server.Hits("/config.json"), 1);
  // The cached document is far younger than 3600 seconds, so this fetch completes without a
  // request. The one with age zero asks again, taking the hits from 1 to 2.
  ASSERT_EQ(Fetch(seconds(3600)), FetchTaskStatus::Completed);
  EXPECT_EQ(server.Hits("/config.json"), 1);
  ASSERT_EQ(Fetch(seconds(0)), FetchTaskStatus::Completed);
  EXPECT_EQ(server.Hits("/config.json"), 2);
}

TEST_F(RemoteConfigClientTest, WithoutAnAddressTheFetchIsCanceledAndNothingIsAsked) {
  client.SetFetchUrl("");
  // Fetch() also returns Canceled when no callback came, but then its own EXPECT fails. This line
  // therefore does check that the callback ran.
  EXPECT_EQ(Fetch(), FetchTaskStatus::Canceled);
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::NoFetchYet);
  EXPECT_EQ(Count("[remote-config.no-address]"), 1);
  ExpectDefaults();
}

TEST_F(RemoteConfigClientTest, ResetDropsAFetchUnderWay) {
  server.Stall("/stalled");
  client.SetFetchUrl(server.Url("/stalled"));
  int calls = 0;
  client.FetchAsync(seconds(0), [&](FetchTaskStatus) { ++calls; });
  client.Reset();
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::NoFetchYet);
  // Static, not Default: Reset clears the defaults from SetUp as well. The fetch address is kept.
  EXPECT_EQ(client.GetValue("coins").source, ValueSource::Static);
  EXPECT_EQ(client.fetchUrl(), server.Url("/stalled"));
  // The condition is never met, so frames run for the full 0.6 seconds, twice the time-out, which
  // gives a late answer every chance to arrive.
  RunFramesUntil(
      engine, [] { return false; }, 0.6);  // past the 300 ms time-out
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::NoFetchYet);
}

TEST(ConfigValueTest, ReadsConvertLeniently) {
  using nlohmann::json;
  const struct {
    json data;
    // Fractions are cut towards zero, so 2.75 gives 2 and -2.75 gives -2. Values above the range,
    // such as 1e300, stop at INT64_MAX. Text counts only if all of it is a number: "-3.5" gives
    // -3, but "12 apples" and " 12" give 0.
    int64_t asLong;
    double asDouble;
    // A number is true unless it is 0, but text goes by its words: "yes" and "TRUE" are true,
    // while "12" is false although the number 42 is true.
    bool asBool;
    // Text comes back without quotes, null as empty text, and other values as their JSON form,
    // such as "[1]" for an array.
    std::string asString;
  } cases[] = {
      {json(42), 42, 42.0, true, "42"},
      {json(-7), -7, -7.0, true, "-7"},
      {json(0), 0, 0.0, false, "0"},
      {json(2.75), 2, 2.75, true, "2.75"},
      {json(-2.75), -2, -2.75, true, "-2.75"},
      {json(1e300), INT64_MAX, 1e300, true, "1e+300"},
      {json(18446744073709551615ull), INT64_MAX, 18446744073709551615.0, true,
       "18446744073709551615"},
      {json(true), 1, 1.0, true, "true"},
      {json(false), 0, 0.0, false, "false"},
      {json("12"), 12, 12.0, false, "12"},
      {json("-3.5"), -3, -3.5, false, "-3.5"},
      {json("yes"), 0, 0.0, true, "yes"},
      {json("TRUE"), 0, 0.0, true, "TRUE"},
      {json("12 apples"), 0, 0.0, false, "12 apples"},
      {json(" 12"), 0, 0.0, false, " 12"},
      {json(""), 0, 0.0, false, ""},
      {json(), 0, 0.0, false, ""},
      {json::array({1}), 0, 0.0, false, "[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.dump());
    ConfigValue v{c.data, ValueSource::Remote};
    EXPECT_EQ(v.LongValue(), c.asLong);
    EXPECT_EQ(v.DoubleValue(), c.asDouble);
    EXPECT_EQ(v.BooleanValue(), c.asBool);
    EXPECT_EQ(v.StringValue(), c.asString);
  }
}

}  // namespace
}  // namespace engine
