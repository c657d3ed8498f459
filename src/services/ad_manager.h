#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/singleton.h"
#include "services/admob.h"

namespace engine {
class AdNetwork;
class BannerAd;
}  // namespace engine

// The app's adverts: starts the advert network, owns the bottom banner and, once the network has
// started, the `Admob` handler. Lives on a scene object of the menu scene and survives scene
// loads; a later copy destroys itself at creation.
class AdManager : public engine::Component, public Admob::IAdInterface {
 public:
  static engine::Ref<AdManager> Instance() { return Registry::Instance(); }
  // Empty until the network has reported its start.
  Admob* AdmobHandler() { return _admob.get(); }

  std::shared_ptr<engine::BannerAd> banner;
  bool isBannerLoaded = false;

  void Awake() override;
  void OnDestroy() override;

  void ShowInterstitial(const std::string& posTag);
  bool ShowRewardedAd();
  void RequestBanner();
  void ReloadBottomAd() { RequestBanner(); }
  // Shows a banner that has loaded since the last call (called every frame by the game scene).
  void OnShowBanner();
  void OnHideBanner();

  void onRewardedVideo() override;
  void onAdClosed() override {}

  // The engine's advert network, or null when none is installed.
  static engine::AdNetwork* Network();

 private:
  using Registry = engine::Singleton<AdManager>;
  void OnInitialized();

  std::unique_ptr<Admob> _admob;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// Creates the manager's object in `scene` (the active one when null).
engine::Ref<AdManager> CreateAdManagerObject(engine::Scene* scene = nullptr);
