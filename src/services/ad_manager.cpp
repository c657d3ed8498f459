/*
 * Starts the advert network and routes the game's advert calls to it. Awake registers the
 * singleton and initialises the network, whose answer creates the Admob handler, makes this object
 * its listener and requests the banner. Until that answer, calls for an interstitial or a rewarded
 * video only log. A banner that has loaded is hidden until the next OnShowBanner.
 */
#include "services/ad_manager.h"

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/ad_network.h"

engine::AdNetwork* AdManager::Network() {
  if (!engine::Engine::HasCurrent()) return nullptr;
  return engine::Engine::Current().module<engine::AdNetwork>();
}

void AdManager::Awake() {
  // A later copy stops here, before it can initialise the network a second time.
  if (!Registry::Register(*this, engine::SingletonRule::FirstWins)) return;
  engine::DontDestroyOnLoad(gameObject());
  engine::AdNetwork* network = Network();
  if (!network) {
    engine::Debug::LogWarning("[ads.no-network] no advert network is installed: no adverts");
    return;
  }
  // The network answers at a frame start; the manager may be gone by then.
  std::weak_ptr<int> alive = token_;
  network->Initialize([this, alive] {
    if (!alive.expired()) OnInitialized();
  });
}

void AdManager::OnInitialized() {
  _admob = std::make_unique<Admob>(this);
  _admob->RegisterAdmobListener("AdManager", this);
  RequestBanner();
}

void AdManager::OnDestroy() {
  // A copy that lost in Awake was never registered, so it skips the teardown.
  if (!Registry::Unregister(*this)) return;
  // Expiring the token first makes a callback fired during the teardown below return without
  // acting.
  token_.reset();
  _admob.reset();
  if (banner) banner->Destroy();
  banner.reset();
}

void AdManager::ShowInterstitial(const std::string& posTag) {
  engine::Debug::Log("Show Interstitial!!!");
  if (_admob) _admob->ShowInterstitial(posTag);
}

bool AdManager::ShowRewardedAd() {
  engine::Debug::Log("Show Rewarded video!!!");
  return _admob && _admob->ShowRewardedAd();
}

void AdManager::RequestBanner() {
  engine::AdNetwork* network = Network();
  if (!network) return;
  // A new request replaces the banner on screen rather than stacking a second one under it.
  if (banner) banner->Destroy();
  banner = network->CreateBanner(network->settings().bannerUnit);
  std::weak_ptr<int> alive = token_;
  // The banner stores this callback, so a strong pointer in it would keep the banner alive in a
  // cycle.
  std::weak_ptr<engine::BannerAd> weakBanner = banner;
  banner->onFailedToLoad = [](const std::string&) {};
  banner->onLoaded = [this, alive, weakBanner] {
    if (alive.expired()) return;
    isBannerLoaded = true;
    if (auto b = weakBanner.lock()) b->Hide();
  };
  banner->Load();
}

void AdManager::OnShowBanner() {
  if (!isBannerLoaded) return;
  // Clearing the flag makes the per-frame call show each load once instead of on every frame.
  isBannerLoaded = false;
  if (banner) banner->Show();
}

void AdManager::OnHideBanner() {
  if (banner) banner->Hide();
}

void AdManager::onRewardedVideo() { engine::Debug::Log("got callback from here to reward video"); }

engine::Ref<AdManager> CreateAdManagerObject(engine::Scene* scene) {
  auto go = engine::GameObject::Create("AdManager", scene);
  return go->AddComponent<AdManager>();
}
