#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"

namespace engine {

class Engine;
class NetworkReachability;

// How the substitute advert network behaves. Times are game seconds, so a headless run at a fixed
// step counts them in frames.
struct AdSettings {
  double fillRate = 1.0;          // chance that a load finds an advert, 0 to 1
  double loadDelaySeconds = 0.5;  // from Load to its loaded or failed event
  double countdownSeconds = 5.0;  // length of a rewarded video
  std::optional<bool> online;     // unset: follow the reachability given to the network
  std::string appId = "substitute-app";
  std::string bannerUnit = "substitute-banner";
  std::string interstitialUnit = "substitute-interstitial";
  std::string rewardedUnit = "substitute-rewarded";
};

// `fill=F,delay=S,countdown=S,online=0|1`, any subset in any order, over `base`. On a fault answers
// nothing and sets `error`.
std::optional<AdSettings> ParseAdSettings(std::string_view text, std::string* error,
                                          AdSettings base = {});

// The anchored adaptive banner's height at the bottom of a portrait screen of this size: about
// a sixth of the width, never under 50 px nor over 15 % of the height.
int AdaptiveBannerHeight(int screenWidth, int screenHeight);

// Pixels, origin top left.
struct AdRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const AdRect&) const = default;
};

// Interstitials offer their close control after this long on screen.
inline constexpr double kInterstitialCloseSeconds = 5.0;

class AdNetwork;

// Ad objects are made by the network and hand their events over at frame starts, never inside
// the call that caused them. An object whose network has gone does nothing.
class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  virtual ~AdObject();
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  std::function<void()> onLoaded;
  std::function<void(const std::string& reason)> onFailedToLoad;  // "no fill" or "offline"

  const std::string& unitId() const { return unitId_; }
  bool loaded() const { return loaded_; }
  bool loading() const { return loading_; }
  bool destroyed() const { return destroyed_; }

 protected:
  AdObject(AdNetwork* network, std::string unitId);
  void StartLoad();
  void LoadFinished(bool filled, const char* reason);

  AdNetwork* network_;
  std::string unitId_;
  bool loaded_ = false, loading_ = false, destroyed_ = false;
  uint64_t loadGeneration_ = 0;  // a finished load of an earlier request is ignored
  friend class AdNetwork;
};

class BannerAd : public AdObject {
 public:
  void Load();
  void Show();
  void Hide();
  void Destroy();
  // On screen: loaded and not hidden.
  bool visible() const { return loaded_ && !hidden_ && !destroyed_; }

  BannerAd(AdNetwork* network, std::string unitId) : AdObject(network, std::move(unitId)) {}

 private:
  bool hidden_ = false;
};

class InterstitialAd : public AdObject {
 public:
  std::function<void()> onClosed;

  void Load();
  // False (and nothing shows) when not loaded or another advert is on screen. `tag` is counted in
  // the network's stats.
  bool Show(const std::string& tag = {});
  void Destroy();

  InterstitialAd(AdNetwork* network, std::string unitId) : AdObject(network, std::move(unitId)) {}
};

class RewardedAd : public AdObject {
 public:
  std::function<void()> onUserEarnedReward;  // always before onClosed of the same show
  std::function<void()> onClosed;            // after every show, earned or closed early

  void Load();
  bool Show();
  // Drops the object's events, pending ones too; a video on screen leaves it.
  void Destroy();

  RewardedAd(AdNetwork* network, std::string unitId) : AdObject(network, std::move(unitId)) {}
};

// What a renderer draws over everything else, and what the state dump reports.
struct AdScreen {
  enum class Kind { None, Interstitial, Rewarded };
  Kind kind = Kind::None;
  std::string unitId;
  double elapsedSeconds = 0;
  double countdownRemaining = 0;  // rewarded only
  bool closeAvailable = false;    // interstitial after a while; rewarded always (early close)
  bool rewardEarned = false;      // rewarded, once the countdown ran out
};

const char* AdScreenKindName(AdScreen::Kind kind);  // "none", "interstitial", "rewarded"

struct AdStats {
  bool initialized = false;
  std::map<std::string, int> interstitialsShown;  // by tag
  int rewardedShown = 0, rewardedEarned = 0, rewardedClosed = 0;
};

// The substitute for a mobile advertising SDK, one per Engine, driven at each frame start. Loads
// need the network: `settings.online`, else the reachability passed in, else online. Whether a
// load fills is drawn from the engine's seeded Random. Main thread only.
class AdNetwork : public EngineModule {
 public:
  // The engine's network, added on first use with `settings` (later calls keep the first).
  static AdNetwork& Install(Engine& engine, AdSettings settings = {},
                            NetworkReachability* reachability = nullptr);

  AdNetwork(Engine& engine, AdSettings settings, NetworkReachability* reachability);
  ~AdNetwork() override;

  const AdSettings& settings() const { return settings_; }
  void SetSettings(AdSettings settings) { settings_ = std::move(settings); }

  // `done` runs on the next frame start.
  void Initialize(std::function<void()> done);
  bool initialized() const { return stats_.initialized; }

  std::shared_ptr<BannerAd> CreateBanner(std::string unitId);
  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId);
  std::shared_ptr<RewardedAd> CreateRewarded(std::string unitId);

  // The user's close; false when no close control is offered.
  bool Close();
  // Whether the device is online for adverts now, without waiting: `settings.online` when set,
  // else the reachability's latest answer (a stale one starts a fresh probe for next time),
  // else online (no reachability given, or none has answered yet).
  bool networkReachable();

  const AdScreen& screen() const { return screen_; }
  bool bannerShown() const;
  // Where the banner on screen lies, full width at the bottom; nothing while none is shown.
  std::optional<AdRect> bannerRect() const;
  const AdStats& stats() const { return stats_; }

  uint32_t phases() const override { return Bit(FramePhase::FrameStart); }
  void Run(FramePhase phase) override;

 private:
  friend class AdObject;
  friend class BannerAd;
  friend class InterstitialAd;
  friend class RewardedAd;

  struct Pending {
    uint64_t frame;  // delivered at a frame start after this one
    std::weak_ptr<AdObject> target;
    std::function<void()> run;
  };
  struct Load {
    std::weak_ptr<AdObject> target;
    uint64_t generation;
    double due;
    std::optional<bool> reachable;
  };

  void Post(const std::shared_ptr<AdObject>& target, std::function<void()> run);
  void BeginLoad(AdObject& ad);
  bool StartShow(AdObject& ad, AdScreen::Kind kind);
  void Detach(AdObject& ad);
  void Tick();

  Engine& engine_;
  AdSettings settings_;
  NetworkReachability* reachability_;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);  // reachability answers after we go
  std::vector<std::weak_ptr<AdObject>> objects_;
  std::vector<Pending> pending_;
  std::vector<Load> loads_;
  std::weak_ptr<AdObject> showing_;
  AdScreen screen_;
  double shownAt_ = 0;
  std::vector<std::function<void()>> initDone_;
  uint64_t initFrame_ = 0;
  bool initPending_ = false;
  AdStats stats_;
};

}  // namespace engine
