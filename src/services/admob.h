#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {
class InterstitialAd;
class RewardedAd;
}  // namespace engine

class AdManager;

// Loads and shows the interstitial and the rewarded video, and hands the rewarded video's outcome
// to one listener: the one registered under the most recent key.
class Admob {
 public:
  // Who is told about a rewarded video: first that it earned its reward (if it did), then that it
  // closed. A listener that goes away is dropped from the registry by itself, so a callback never
  // reaches a destroyed one.
  class IAdInterface {
   public:
    virtual ~IAdInterface() = default;
    virtual void onRewardedVideo() = 0;
    virtual void onAdClosed() = 0;

   private:
    friend class Admob;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  };

  static constexpr const char* kNoInternet = "No Internet Connection!";
  static constexpr const char* kNotReady = "Ad is not ready!";

  // Makes both advert objects and starts loading them.
  explicit Admob(AdManager* adManager);
  ~Admob();
  Admob(const Admob&) = delete;
  Admob& operator=(const Admob&) = delete;

  void RegisterAdmobListener(const std::string& key, IAdInterface* listener);
  void unregisterAdmobListener(const std::string& key);

  // Not loaded: a load starts and nothing shows.
  void ShowInterstitial(const std::string& posTag);
  // False (with a toast) when offline or not loaded; then no callback follows.
  bool ShowRewardedAd();
  void RequestInterstitial();
  void LoadInterstitialAd();
  void RequestRewardedAd();
  void CreateAd();

  AdManager* adManager = nullptr;
  std::shared_ptr<engine::InterstitialAd> interstitial;
  std::shared_ptr<engine::RewardedAd> rewardBasedVideo;
  IAdInterface* _listener = nullptr;
  std::string keyListener = "IAdInterface";

  // The listener under the current key, if it is registered and still there.
  IAdInterface* CurrentListener();
  bool IsRegistered(const std::string& key) const { return listenerContainer.count(key) > 0; }

 private:
  struct Entry {
    IAdInterface* listener;
    std::weak_ptr<int> alive;
  };
  void HandleInterstitialClosed();
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();

  std::map<std::string, Entry> listenerContainer;
  // Events of advert objects come at frame starts; one that outlives this handler is ignored.
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};
