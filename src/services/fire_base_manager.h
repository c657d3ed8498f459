#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/singleton.h"
#include "platform/services/config_value.h"
#include "platform/services/remote_config_client.h"
#include "platform/services/service_dependencies.h"

// The one place where the game talks to its remote services: tuning values from the remote
// configuration (built-in defaults until a fetch succeeds) and play events to the analytics.
// Lives on a scene object of the menu scene and survives scene loads; a later copy destroys
// itself at creation. Everything is static but the start-up steps.
//
// The getters never fail: a key with neither a remote value nor an installed default (start-up
// failed or has not run yet) answers its built-in default, and a remote integer outside the
// 32-bit range answers the built-in default with one "[fire-base.int-out-of-range]" line.
class FireBaseManager : public engine::Component {
 public:
  static constexpr const char* HINT_COST = "hint_money";
  static constexpr const char* COIN_REWARD = "coin_reward_multiply";
  static constexpr const char* COIN_REWARD_WATCH_AD = "coin_rewarded_by_watch_ad";
  static constexpr const char* SHOW_FULL_AD_COMPLETE_GAME = "show_full_ad_complete_game";
  static constexpr const char* SHOW_FULL_AD_START_GAME = "show_full_ad_start_game";
  static constexpr const char* TIME_OUT_DOWNLOAD = "time_out_download";

  static engine::Ref<FireBaseManager> Instance() { return Registry::Instance(); }

  engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;
  bool isFirebaseInitialized = false;

  void Awake() override;
  // Starts the dependency check; the rest of the start-up follows on its answer.
  void Start() override;
  // Switches analytics collection off again: nothing is recorded once the services are gone.
  void OnDestroy() override;

  // Where the remote configuration document is fetched from; empty (the default): no fetch.
  static void SetRemoteConfigUrl(std::string url);
  // The built-in defaults, ints as 32-bit integers and the two switches as booleans.
  static nlohmann::json DefaultValues();

  static engine::ConfigValue GetValue(const std::string& key);
  static int GetIntValue(const std::string& key);
  static float GetFloatValue(const std::string& key);
  static bool GetBoolValue(const std::string& key);
  static std::string GetStringValue(const std::string& key);

  static int GetCoinReward() { return GetIntValue(COIN_REWARD); }
  static int GetHintCost() { return GetIntValue(HINT_COST); }
  static int GetCoinRewardWatchAd() { return GetIntValue(COIN_REWARD_WATCH_AD); }
  static int GetTimeOutDownload() { return GetIntValue(TIME_OUT_DOWNLOAD); }
  static bool GetShowFullAdEnableStartGame() { return GetBoolValue(SHOW_FULL_AD_START_GAME); }
  static bool GetShowFullAdEnableCompleteGame() { return GetBoolValue(SHOW_FULL_AD_COMPLETE_GAME); }

  static void LogEventOpenScene(const std::string& sceneName);
  static void LogEventOpenSubCategories(const std::string& categoriesName);
  static void LogEventUseHintSkill();
  static void LogEventCompleteLevel();
  static void LogEventGameMode(const std::string& gameMode);
  static void LogBackGroundColor(int index);
  static void LogScenePlayingGame();
  static void LogHomeScene();
  static void LogClickStartButton();
  static void LogShowFullAdEvent(const std::string& posTag);
  static void LogRateStar(int totalStar);

  // Start-up steps; start-up runs them itself.
  void InitializeFirebase();
  void SetDefaultValueConfig();
  void FetchDataAsync();
  void FetchComplete(engine::FetchTaskStatus fetchTask);
  // The dependency check's continuation.
  void OnDependencies(engine::DependencyStatus status);

 private:
  using Registry = engine::Singleton<FireBaseManager>;
  std::shared_ptr<engine::ServiceDependencies> dependencies_;
};

// The six tuning values as the getters answer them now, by key (the state dump's
// "remoteConfig").
nlohmann::json RemoteConfigStateJson();
