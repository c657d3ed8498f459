/*
 * Supplies the game's tuning values and sends its play events. Awake registers the singleton and
 * has analytics hold events; Start then checks the services' dependencies. A good answer installs
 * the defaults and starts a fetch, a bad one only switches analytics on. A successful fetch is
 * activated, and the getters then answer its values. Getters and log calls are static and use
 * shared clients, so they need no manager instance.
 */
#include "services/fire_base_manager.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>

#include "board/game_config.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/services/analytics_client.h"
#include "platform/services/utc_time.h"

namespace {

engine::RemoteConfigClient& Config() { return engine::RemoteConfigClient::DefaultInstance(); }
engine::AnalyticsClient& Analytics() { return engine::AnalyticsClient::Default(); }

// A getter called every frame logs a remote value out of range once (again when it changes, and
// again for each new manager).
constexpr const char* kOutOfRange = "[fire-base.int-out-of-range] ";

// What the client holds for the key, or the built-in default when it holds nothing (no
// defaults installed): the game always gets a usable value.
engine::ConfigValue Resolve(const std::string& key) {
  engine::ConfigValue value = FireBaseManager::GetValue(key);
  if (value.source != engine::ValueSource::Static) return value;
  // Built once, since getters may run every frame.
  static const nlohmann::json builtIn = FireBaseManager::DefaultValues();
  // A key missing from the table too falls through to the client's own empty value.
  if (auto it = builtIn.find(key); it != builtIn.end()) return {*it, engine::ValueSource::Default};
  return value;
}

}  // namespace

// One table serves as the client's defaults and as the fallback of Resolve and GetIntValue.
// RemoteConfigStateJson lists its keys by hand, so a key added here has to be added there as well.
nlohmann::json FireBaseManager::DefaultValues() {
  return {{HINT_COST, int32_t{10}},
          {COIN_REWARD, int32_t{1}},
          {COIN_REWARD_WATCH_AD, int32_t{100}},
          {SHOW_FULL_AD_COMPLETE_GAME, true},
          {SHOW_FULL_AD_START_GAME, true},
          {TIME_OUT_DOWNLOAD, int32_t{20}}};
}

// Set it before the dependency check answers, because start-up fetches once, straight after that.
void FireBaseManager::SetRemoteConfigUrl(std::string url) { Config().SetFetchUrl(std::move(url)); }

// ---- start-up ----

void FireBaseManager::Awake() {
  // A later copy returns before HoldEvents, so it cannot put the running manager's analytics back
  // on hold.
  if (!Registry::Register(*this, engine::SingletonRule::FirstWins)) return;
  engine::Debug::ForgetReports(kOutOfRange);
  // A board started directly logs its first events before the start-up answers: keep them.
  Analytics().HoldEvents();
  engine::DontDestroyOnLoad(gameObject());
}

void FireBaseManager::Start() {
  if (!Registry::IsRegistered(*this)) return;  // a copy on its way out
  dependencies_ = std::make_shared<engine::ServiceDependencies>();
  // The callback holds only a weak reference, so a pending check does not keep the manager alive.
  std::weak_ptr<FireBaseManager> self = engine::RefTo(this).shared();
  dependencies_->CheckAsync([self](engine::DependencyStatus status) {
    auto manager = self.lock();
    // Both tests are needed: the lock fails once the object is freed, while IsDestroyed catches
    // one that is destroyed but still referenced elsewhere.
    if (manager && !manager->IsDestroyed()) manager->OnDependencies(status);
  });
}

void FireBaseManager::OnDestroy() {
  // A copy that never registered must not switch off collection for the manager still running.
  if (!Registry::Unregister(*this)) return;
  dependencies_.reset();
  // Events still waiting for the start-up's answer were handed over all the same: write them.
  auto& analytics = Analytics();
  if (!analytics.collectionEnabled() && analytics.heldEvents() > 0)
    analytics.SetCollectionEnabled(true);
  analytics.SetCollectionEnabled(false);
}

void FireBaseManager::OnDependencies(engine::DependencyStatus status) {
  dependencyStatus = status;
  if (dependencyStatus != engine::DependencyStatus::Available) {
    engine::Debug::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                            engine::DependencyStatusName(dependencyStatus));
    // Events are still handed to the client without the services.
    Analytics().SetCollectionEnabled(true);
    return;
  }
  InitializeFirebase();
  Analytics().SetCollectionEnabled(true);
  // Logged once collection is on, so events held since Awake come ahead of it.
  LogHomeScene();
}

void FireBaseManager::InitializeFirebase() {
  // Set before the fetch has answered: it tells that start-up got past the dependency check, not
  // that remote values have arrived.
  isFirebaseInitialized = true;
  // The defaults go in before the fetch, so the client can answer from them while it is under way
  // or if it fails.
  SetDefaultValueConfig();
  FetchDataAsync();
}

void FireBaseManager::SetDefaultValueConfig() {
  // The table needs a name of its own: items() only refers to the json, so calling it on the
  // temporary could leave the loop reading a destroyed object.
  const nlohmann::json table = DefaultValues();
  std::map<std::string, nlohmann::json> defaults;
  for (const auto& [key, value] : table.items()) defaults[key] = value;
  Config().SetDefaults(std::move(defaults));
}

void FireBaseManager::FetchDataAsync() {
  engine::Debug::Log("Fetching data...");
  std::weak_ptr<FireBaseManager> self = engine::RefTo(this).shared();
  Config().FetchAsync(std::chrono::seconds(0), [self](engine::FetchTaskStatus status) {
    auto manager = self.lock();
    if (manager && !manager->IsDestroyed()) manager->FetchComplete(status);
  });
}

void FireBaseManager::FetchComplete(engine::FetchTaskStatus fetchTask) {
  using engine::Debug;
  // The task's status is only logged here; the client's record of the last fetch, read below,
  // decides whether anything is activated.
  switch (fetchTask) {
    case engine::FetchTaskStatus::Canceled:
      Debug::Log("Fetch canceled.");
      break;
    case engine::FetchTaskStatus::Faulted:
      Debug::Log("Fetch encountered an error.");
      break;
    case engine::FetchTaskStatus::Completed:
      Debug::Log("Fetch completed successfully!");
      break;
  }
  const engine::ConfigInfo& info = Config().info();
  switch (info.lastFetchStatus) {
    case engine::LastFetchStatus::Success:
      // Fetched values take effect only through this call. The other outcomes skip it, so the
      // getters go on answering what they did before.
      Config().Activate();
      Debug::Log("Remote data loaded and ready (last fetch time " +
                 engine::FormatUtcTime(info.fetchTime) + ").");
      break;
    case engine::LastFetchStatus::Failure:
      switch (info.lastFetchFailureReason) {
        case engine::FetchFailureReason::Throttled:
          Debug::Log("Fetch throttled until " + engine::FormatUtcTime(info.throttledEndTime));
          break;
        case engine::FetchFailureReason::Error:
          Debug::Log("Fetch failed for unknown reason");
          break;
        case engine::FetchFailureReason::None:
          break;
      }
      break;
    case engine::LastFetchStatus::Pending:
      Debug::Log("Latest Fetch call still pending.");
      break;
    case engine::LastFetchStatus::NoFetchYet:
      break;
  }
}

// ---- values ----

engine::ConfigValue FireBaseManager::GetValue(const std::string& key) {
  return Config().GetValue(key);
}

int FireBaseManager::GetIntValue(const std::string& key) {
  engine::ConfigValue value = Resolve(key);
  // Read as 64 bits so that an oversized value is noticed instead of cut down. A remote hint cost
  // of 3000000000 exceeds 2147483647, so the getter answers the built-in 10.
  int64_t wide = value.LongValue();
  if (wide >= std::numeric_limits<int32_t>::min() && wide <= std::numeric_limits<int32_t>::max())
    return static_cast<int>(wide);
  // Only a remote value can be out of range: fall back to what is built in.
  static const nlohmann::json builtIn = DefaultValues();
  auto it = builtIn.find(key);
  // A key without a built-in default answers 0.
  int answer = it != builtIn.end() ? it->get<int>() : 0;
  // The value is passed as text beside the key, so a repeat of the same number stays silent and a
  // different one is reported.
  if (engine::Debug::FirstReport(kOutOfRange + key, std::to_string(wide)))
    engine::Debug::LogWarning(kOutOfRange + ("\"" + key + "\" = ") + std::to_string(wide) +
                              " does not fit a 32-bit int; using " + std::to_string(answer));
  return answer;
}

float FireBaseManager::GetFloatValue(const std::string& key) {
  // A float holds whole numbers exactly only up to 16777216, so 16777217 comes back as 16777216;
  // use GetIntValue for large counts.
  return static_cast<float>(Resolve(key).DoubleValue());
}

bool FireBaseManager::GetBoolValue(const std::string& key) { return Resolve(key).BooleanValue(); }

std::string FireBaseManager::GetStringValue(const std::string& key) {
  return Resolve(key).StringValue();
}

// Reads through the getters, so fallbacks show up as values and a dump can itself write the
// out-of-range warning. With no remote values, it shows the built-in 10, 1, 100, true, true and
// 20.
nlohmann::json RemoteConfigStateJson() {
  return {
      {FireBaseManager::HINT_COST, FireBaseManager::GetHintCost()},
      {FireBaseManager::COIN_REWARD, FireBaseManager::GetCoinReward()},
      {FireBaseManager::COIN_REWARD_WATCH_AD, FireBaseManager::GetCoinRewardWatchAd()},
      {FireBaseManager::SHOW_FULL_AD_COMPLETE_GAME,
       FireBaseManager::GetShowFullAdEnableCompleteGame()},
      {FireBaseManager::SHOW_FULL_AD_START_GAME, FireBaseManager::GetShowFullAdEnableStartGame()},
      {FireBaseManager::TIME_OUT_DOWNLOAD, FireBaseManager::GetTimeOutDownload()}};
}

// ---- analytics ----

void FireBaseManager::LogEventOpenScene(const std::string& sceneName) {
  // Like the other log calls, this can run before start-up has answered; the client then holds the
  // event, as Awake asked.
  Analytics().LogEvent(GameConfig::FB_EVENT_OPEN_SCENE, "scene_name", sceneName);
}

void FireBaseManager::LogEventOpenSubCategories(const std::string& categoriesName) {
  Analytics().LogEvent(GameConfig::FB_EVENT_OPEN_CATEGORIES, "categories_name", categoriesName);
}

void FireBaseManager::LogEventUseHintSkill() {
  Analytics().LogEvent(GameConfig::FB_EVENT_USE_HINT);
}

void FireBaseManager::LogEventCompleteLevel() {
  Analytics().LogEvent(GameConfig::FB_EVENT_COMPLETE_PUZZLE);
}

void FireBaseManager::LogEventGameMode(const std::string& gameMode) {
  Analytics().LogEvent(GameConfig::FB_EVENT_GAME_MODE, "game_mode", gameMode);
}

// The index is sent as text, as the star count is in LogRateStar: 3 goes out as "3".
void FireBaseManager::LogBackGroundColor(int index) {
  Analytics().LogEvent(GameConfig::FB_EVENT_BACKGROUND_INDEX, "background_index",
                       std::to_string(index));
}

void FireBaseManager::LogScenePlayingGame() {
  Analytics().LogEvent(GameConfig::FB_EVENT_OPEN_PLAYING_SCENE);
}

void FireBaseManager::LogHomeScene() { Analytics().LogEvent(GameConfig::FB_EVENT_OPEN_HOME_SCENE); }

void FireBaseManager::LogClickStartButton() {
  Analytics().LogEvent(GameConfig::FB_EVENT_CLICK_START_BUTTON);
}

// The tag becomes part of the event's name rather than a parameter: "start" is logged as
// "ad_show__start", so each tag is an event of its own.
void FireBaseManager::LogShowFullAdEvent(const std::string& posTag) {
  Analytics().LogEvent("ad_show__" + posTag);
}

void FireBaseManager::LogRateStar(int totalStar) {
  Analytics().LogEvent(GameConfig::FB_EVENT_RATE_STAR, "star_rate", std::to_string(totalStar));
}
