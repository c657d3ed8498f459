/*
 * Drives the remote-config and analytics start-up through a real engine and a local HTTP server,
 * then checks the log lines, the typed getters and the records in analytics.jsonl. The fixture
 * puts process-wide state (config client, analytics client, data path, config address) back around
 * each test. A test therefore sets its address first and only then creates the manager, usually
 * through StartUp, which runs frames until a fetch outcome shows up in the captured log. Outcomes
 * are told apart by exact log text, so rewording one of those lines breaks these tests.
 */
#include "services/fire_base_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_config.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/net/frame_loop.h"
#include "platform/net/test_http_server.h"
#include "platform/services/analytics_client.h"
#include "platform/services/remote_config_client.h"
#include "platform/services/utc_time.h"
#include "platform/storage/json.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using engine::RemoteConfigClient;

// What RemoteConfigStateJson must give whenever no fetched value is in force. The values served in
// the success test differ from these in every key (25 against 10, false against true), so a
// default can't pass for a fetched value.
const nlohmann::json kBuiltIn = {{"hint_money", 10},
                                 {"coin_reward_multiply", 1},
                                 {"coin_rewarded_by_watch_ad", 100},
                                 {"show_full_ad_complete_game", true},
                                 {"show_full_ad_start_game", true},
                                 {"time_out_download", 20}};

// TearDown runs while the members are still alive, so the folder, the server and the log capture
// are usable until the last reset is done.
class FireBaseManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::Application::persistentDataPath;
    engine::Application::persistentDataPath = dir.path();
    RemoteConfigClient::DefaultInstance().Reset();
    // Short limits, so the route that never answers costs its test about 0.3 s. TearDown puts the
    // default options back.
    engine::HttpOptions fast;
    fast.connectTimeoutMs = 300;
    fast.totalTimeoutMs = 300;
    RemoteConfigClient::DefaultInstance().SetRequestOptions(fast);
    FireBaseManager::SetRemoteConfigUrl("");
    // Collection starts switched off, so a test can see the manager's start-up turn it on, and
    // events logged before that have to be held.
    engine::AnalyticsClient::Default().SetCollectionEnabled(false);
    logWasEnabled_ = engine::Debug::logEnabled();
    engine::Debug::SetLogEnabled(true);  // the music manager of other tests may have turned it off
  }
  void TearDown() override {
    engine::Debug::SetLogEnabled(logWasEnabled_);
    RemoteConfigClient::DefaultInstance().Reset();
    RemoteConfigClient::DefaultInstance().SetRequestOptions({});
    FireBaseManager::SetRemoteConfigUrl("");
    engine::AnalyticsClient::Default().SetCollectionEnabled(false);
    engine::Application::persistentDataPath = saved_;
  }

  // Matches only at the start of a line, unlike LogCapture::Count, which matches anywhere. Each
  // comparison adds 0 or 1.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : log.lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  // The manager's own log.lines() (the clients' log.lines() carry a "[...]" identifier).
  std::vector<std::string> ManagerLines() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
      if (l.rfind("[", 0) != 0) out.push_back(l);
    return out;
  }
  // Looks at everything captured since the last Clear. A test that starts several managers in a
  // row has to clear the log between them, or the earlier outcome would end the next wait too
  // soon.
  bool FetchEnded() const {
    return Count("Fetch canceled.") + Count("Fetch encountered an error.") +
               Count("Fetch completed successfully!") >
           0;
  }
  // Creates the manager as the menu scene does and runs frames until its fetch has ended;
  // `eachFrame` runs after every frame.
  engine::Ref<FireBaseManager> StartUp(engine::Engine& e,
                                       const std::function<void()>& eachFrame = nullptr) {
    auto manager = engine::GameObject::Create("FireBaseManager")->AddComponent<FireBaseManager>();
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value:
    // a wait that runs out fails the test but still hands back the manager. `eachFrame` is called
    // before the check, so it also sees the frame in which the fetch ends.
    EXPECT_TRUE(engine::RunFramesUntil(e, [&] {
      if (eachFrame) eachFrame();
      return FetchEnded();
    }));
    return manager;
  }
  // Reads the file afresh on each call, one JSON record per line, in the order written. A line
  // that doesn't parse fails the test but still takes a place in the result, so the size stays the
  // number of lines.
  std::vector<nlohmann::json> Events() const {
    std::vector<nlohmann::json> out;
    std::istringstream in(dir.Read("analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
      nlohmann::json record;
      EXPECT_TRUE(engine::ParseJson(line, record)) << line;
      out.push_back(record);
    }
    return out;
  }

  engine::TempFolder dir;
  engine::TestHttpServer server;
  engine::LogCapture log;

 private:
  std::string saved_;
  bool logWasEnabled_ = true;
};

TEST_F(FireBaseManagerTest, WithoutAnAddressTheBuiltInDefaultsHold) {
  // Held by pointer so that the test can destroy the engine halfway and look at the analytics
  // client afterwards.
  auto e = std::make_unique<engine::Engine>();
  auto manager = StartUp(*e);
  EXPECT_TRUE(manager->isFirebaseInitialized);
  EXPECT_EQ(manager->dependencyStatus, engine::DependencyStatus::Available);
  EXPECT_EQ(FireBaseManager::Instance(), manager);
  // A cancelled fetch gives no third line, while a failed one adds a line with its reason.
  EXPECT_EQ(ManagerLines(), (std::vector<std::string>{"Fetching data...", "Fetch canceled."}));
  EXPECT_EQ(RemoteConfigStateJson(), kBuiltIn);
  // Default means the start-up installed the value in the client. Before any start-up the same key
  // answers with Static.
  EXPECT_EQ(FireBaseManager::GetValue("hint_money").source, engine::ValueSource::Default);
  auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "home_scene");

  EXPECT_TRUE(engine::AnalyticsClient::Default().collectionEnabled());
  e.reset();  // the manager goes with its engine, and collection with it
  EXPECT_FALSE(engine::AnalyticsClient::Default().collectionEnabled());
}

TEST_F(FireBaseManagerTest, FetchedValuesHoldFromTheSuccessBranchOn) {
  server.Serve("/remote-config.json", R"({"hint_money": 25, "coin_reward_multiply": 2,
      "coin_rewarded_by_watch_ad": 250, "show_full_ad_complete_game": false,
      "show_full_ad_start_game": false, "time_out_download": 5})");
  FireBaseManager::SetRemoteConfigUrl(server.Url("/remote-config.json"));
  engine::Engine e;
  int framesBeforeReady = 0;
  StartUp(e, [&] {
    if (Count("Remote data loaded") > 0) return;
    ++framesBeforeReady;
    // Checked on every frame until the values are announced as loaded: the old cost must hold up
    // to then, even if the answer has already arrived.
    EXPECT_EQ(FireBaseManager::GetHintCost(), 10);
  });
  // Without this the check inside the callback might never have run, and the test would pass
  // without having looked.
  EXPECT_GT(framesBeforeReady, 0);
  auto own = ManagerLines();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[0], "Fetching data...");
  EXPECT_EQ(own[1], "Fetch completed successfully!");
  // The time changes from run to run, so only its shape is checked: UTC with three digits of
  // milliseconds, such as 2024-03-05T10:20:30.123Z.
  EXPECT_TRUE(
      std::regex_match(own[2], std::regex(R"(Remote data loaded and ready \(last fetch )"
                                          R"(time \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\)\.)")))
      << own[2];
  EXPECT_EQ(RemoteConfigStateJson(), (nlohmann::json{{"hint_money", 25},
                                                     {"coin_reward_multiply", 2},
                                                     {"coin_rewarded_by_watch_ad", 250},
                                                     {"show_full_ad_complete_game", false},
                                                     {"show_full_ad_start_game", false},
                                                     {"time_out_download", 5}}));
  // Numbers can be read through getters of another kind: the served 25 comes back as the text "25"
  // and the served 5 as 5.0f.
  EXPECT_EQ(FireBaseManager::GetStringValue("hint_money"), "25");
  EXPECT_EQ(FireBaseManager::GetFloatValue("time_out_download"), 5.0f);
}

TEST_F(FireBaseManagerTest, AFailedFetchKeepsTheDefaultsWithOneLineForItsCause) {
  engine::RefusingPort refusing;
  server.Serve("/error", "", 500);
  // The object is cut off after its first member, so the body arrives whole but is not valid JSON.
  server.Serve("/malformed", R"({"hint_money": 25,)");
  server.Stall("/stalled");
  const struct {
    const char* name;
    std::string url;
  } cases[] = {{"unreachable", refusing.Url("/remote-config.json")},
               {"server error", server.Url("/error")},
               {"malformed", server.Url("/malformed")},
               {"stalled past the time-out", server.Url("/stalled")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the client both outlive a round of this loop. Uncleared, the previous round's
    // outcome would satisfy FetchEnded and its lines would spoil the exact comparison below.
    log.Clear();
    RemoteConfigClient::DefaultInstance().Reset();
    FireBaseManager::SetRemoteConfigUrl(c.url);
    // Made inside the loop so that the engine and its manager are gone before the next cause is
    // tried.
    engine::Engine e;
    StartUp(e);
    EXPECT_EQ(ManagerLines(),
              (std::vector<std::string>{"Fetching data...", "Fetch encountered an error.",
                                        "Fetch failed for unknown reason"}));
    // The manager's own three lines are the same for all four causes; what went wrong is told by
    // the client, in exactly one bracketed line.
    EXPECT_EQ(Count("[remote-config."), 1);
    EXPECT_EQ(RemoteConfigStateJson(), kBuiltIn);
  }
}

TEST_F(FireBaseManagerTest, AThrottledFetchSaysUntilWhen) {
  engine::TestHttpServer::Route busy;
  busy.status = 429;
  busy.headers.emplace("Retry-After", "30");
  server.Set("/remote-config.json", busy);
  FireBaseManager::SetRemoteConfigUrl(server.Url("/remote-config.json"));
  engine::Engine e;
  StartUp(e);
  auto own = ManagerLines();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[1], "Fetch encountered an error.");
  // The expected time is read from the client rather than worked out from the clock plus 30 s, so
  // the comparison doesn't depend on how long the test takes.
  EXPECT_EQ(own[2], "Fetch throttled until " +
                        engine::FormatUtcTime(
                            RemoteConfigClient::DefaultInstance().info().throttledEndTime));
  EXPECT_EQ(RemoteConfigStateJson(), kBuiltIn);
}

TEST_F(FireBaseManagerTest, WrongKindsAndOversizedIntegersKeepTheirDefaults) {
  // Both large numbers are valid JSON integers but don't fit a 32-bit int, whose range is
  // -2147483648 to 2147483647. "3" and "false" are strings where a number and a bool belong. Only
  // 150 is usable, which shows that bad neighbours don't cost a good key its value.
  server.Serve("/remote-config.json", R"({"hint_money": 5000000000,
      "time_out_download": -3000000000, "coin_reward_multiply": "3",
      "show_full_ad_start_game": "false", "coin_rewarded_by_watch_ad": 150})");
  FireBaseManager::SetRemoteConfigUrl(server.Url("/remote-config.json"));
  engine::Engine e;
  auto manager = StartUp(e);
  // Wrong kinds are already reported when start-up ends, before this test has called a getter. The
  // range reports are counted only after the getters have run.
  EXPECT_EQ(Count("[remote-config.wrong-type] \"coin_reward_multiply\""), 1);
  EXPECT_EQ(Count("[remote-config.wrong-type] \"show_full_ad_start_game\""), 1);
  // Repeated reads must keep giving the default and still leave one report per key, hence the
  // counts of 1 below.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FireBaseManager::GetHintCost(), 10);
    EXPECT_EQ(FireBaseManager::GetTimeOutDownload(), 20);
  }
  EXPECT_EQ(Count("[fire-base.int-out-of-range] \"hint_money\""), 1);
  EXPECT_EQ(Count("[fire-base.int-out-of-range] \"time_out_download\""), 1);
  EXPECT_EQ(FireBaseManager::GetCoinReward(), 1);
  EXPECT_TRUE(FireBaseManager::GetShowFullAdEnableStartGame());
  EXPECT_EQ(FireBaseManager::GetCoinRewardWatchAd(), 150);
  // The total confirms that the getters called since have added no range report of their own.
  EXPECT_EQ(Count("[fire-base.int-out-of-range]"), 2);
  // A manager made anew reports the values it meets again, once.
  engine::Destroy(manager->gameObject());
  e.Frame(1.0 / 60, 1.0 / 60);
  engine::GameObject::Create("again")->AddComponent<FireBaseManager>();
  // No frame has run since the new manager was made, so the oversized value met here is the one
  // still held from the earlier fetch. The two reads add one report, taking the count from 1 to 2.
  EXPECT_EQ(FireBaseManager::GetHintCost(), 10);
  EXPECT_EQ(FireBaseManager::GetHintCost(), 10);
  EXPECT_EQ(Count("[fire-base.int-out-of-range] \"hint_money\""), 2);
}

TEST_F(FireBaseManagerTest, WithoutInstalledDefaultsTheGettersAnswerTheBuiltInValues) {
  // No start-up ran (or its dependency check failed): the client holds no defaults at all.
  EXPECT_EQ(FireBaseManager::GetValue("hint_money").source, engine::ValueSource::Static);
  // The client has nothing to offer here, so these values come from the fallback behind the
  // getters. A key without a built-in value gives 0 or false.
  EXPECT_EQ(RemoteConfigStateJson(), kBuiltIn);
  EXPECT_EQ(FireBaseManager::GetStringValue("coin_rewarded_by_watch_ad"), "100");
  EXPECT_EQ(FireBaseManager::GetFloatValue("time_out_download"), 20.0f);
  EXPECT_EQ(FireBaseManager::GetIntValue("no_such_key"), 0);
  EXPECT_FALSE(FireBaseManager::GetBoolValue("no_such_key"));
  // Falling back is silent, for unknown keys too.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FireBaseManagerTest, ALaterMenuLoadNeitherMakesASecondManagerNorStartsAgain) {
  engine::Engine e;
  e.RegisterScene("MainMenu", [] {
    engine::GameObject::Create("FireBaseManager")->AddComponent<FireBaseManager>();
  });
  e.LoadSceneNow("MainMenu");
  ASSERT_TRUE(engine::RunFramesUntil(e, [&] { return FetchEnded(); }));
  auto first = FireBaseManager::Instance();
  ASSERT_TRUE(first.alive());

  engine::SceneManager::LoadScene("MainMenu");
  // Gives the requested load time to happen, and a wrongly started second fetch time to show
  // itself in the log.
  for (int i = 0; i < 10; ++i) e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(FireBaseManager::Instance(), first);
  EXPECT_TRUE(first.alive());
  // Destroyed objects are skipped because the engine's list can still hold them; only live
  // managers count.
  int managers = 0;
  for (const auto& go : e.objects())
    if (!go->IsDestroyed() && go->GetComponent<FireBaseManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(Count("Fetching data..."), 1);
  EXPECT_EQ(Events().size(), 1u);  // one home_scene
}

TEST_F(FireBaseManagerTest, EventsLoggedBeforeTheStartUpAnswersAreKept) {
  {
    engine::Engine e;
    // A board started directly: the game scene logs before the dependency check has answered.
    StartUp(e, [once = false]() mutable {
      // The flag lives in the lambda, and StartUp calls the same object after every frame, so the
      // event is logged once, after the first frame.
      if (!once) FireBaseManager::LogScenePlayingGame();
      once = true;
    });
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    // The held event comes out ahead of the one the start-up logs itself, so the order of logging
    // survives the wait.
    EXPECT_EQ(events[0]["event"], "playing_scene");
    EXPECT_EQ(events[1]["event"], "home_scene");
  }
  // The process ends before the answer: what was logged is written all the same.
  std::filesystem::remove(dir / "analytics.jsonl");
  {
    engine::Engine e;
    engine::GameObject::Create("FireBaseManager")->AddComponent<FireBaseManager>();
    FireBaseManager::LogScenePlayingGame();
  }
  // Read only after the block has closed, since it is the end of the engine that gets the held
  // event written. There is no home_scene, as no frame ran to finish the start-up.
  auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "playing_scene");
  EXPECT_FALSE(engine::AnalyticsClient::Default().collectionEnabled());
}

TEST_F(FireBaseManagerTest, WithoutTheServicesEventsAreStillWritten) {
  engine::Engine e;
  // No frame runs, so the real check never starts: its continuation is called as it would be.
  auto manager = engine::GameObject::Create("FireBaseManager")->AddComponent<FireBaseManager>();
  FireBaseManager::LogScenePlayingGame();
  manager->OnDependencies(engine::DependencyStatus::UnavailableNetwork);
  EXPECT_FALSE(manager->isFirebaseInitialized);
  EXPECT_EQ(Count("Could not resolve all Firebase dependencies: UnavailableNetwork"), 1);
  // Logged after the failed answer, while the event above came before it. Both must reach the
  // file, in that order, and no home_scene may join them.
  FireBaseManager::LogEventUseHintSkill();
  auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "playing_scene");
  EXPECT_EQ(events[1]["event"], "use_hint");
}

TEST_F(FireBaseManagerTest, EventsGoOutUnderTheirFixedNames) {
  // With collection on from the start, the events are written without a manager or a frame.
  engine::AnalyticsClient::Default().SetCollectionEnabled(true);
  using P = nlohmann::json;
  // Numbers go out as text (3 becomes "3"), and the advert's place is part of the event name:
  // "start_game" gives "ad_show__start_game". An event without parameters is expected to carry an
  // empty object, which doesn't compare equal to null.
  const struct {
    std::function<void()> log;
    const char* event;
    P params;
  } cases[] = {
      {[] { FireBaseManager::LogEventOpenScene("DAILY_PUZZLE_PANEL"); },
       "open_scene",
       {{"scene_name", "DAILY_PUZZLE_PANEL"}}},
      {[] { FireBaseManager::LogEventOpenSubCategories("city_categories"); },
       "open_categories",
       {{"categories_name", "city_categories"}}},
      {[] { FireBaseManager::LogEventUseHintSkill(); }, "use_hint", P::object()},
      {[] { FireBaseManager::LogEventCompleteLevel(); }, "complete_puzzle", P::object()},
      {[] { FireBaseManager::LogEventGameMode("rotate_mode"); },
       "game_mode",
       {{"game_mode", "rotate_mode"}}},
      {[] { FireBaseManager::LogBackGroundColor(3); },
       "background_index",
       {{"background_index", "3"}}},
      {[] { FireBaseManager::LogScenePlayingGame(); }, "playing_scene", P::object()},
      {[] { FireBaseManager::LogHomeScene(); }, "home_scene", P::object()},
      {[] { FireBaseManager::LogClickStartButton(); }, "on_btn_clicked_start_game", P::object()},
      {[] { FireBaseManager::LogShowFullAdEvent("continue_game"); }, "ad_show__continue_game",
       P::object()},
      {[] { FireBaseManager::LogShowFullAdEvent("start_game"); }, "ad_show__start_game",
       P::object()},
      {[] { FireBaseManager::LogRateStar(4); }, "rate_star", {{"star_rate", "4"}}},
  };
  for (const auto& c : cases) c.log();
  auto events = Events();
  // Has to stop the test on a mismatch: the loop indexes `cases` by event number, and an extra
  // event would read past its end.
  ASSERT_EQ(events.size(), std::size(cases));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], cases[i].event);
    EXPECT_EQ(events[i]["params"], cases[i].params) << cases[i].event;
  }
}

}  // namespace
