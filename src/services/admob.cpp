/*
 * Loads one interstitial and one rewarded video at construction and again after each closes. The
 * interstitial object is reused for its next load, while a rewarded video is replaced by a new
 * object. The video's reward and close events go through CurrentListener to the registered
 * listener. The advert callbacks hold a weak token that expires with this handler.
 */
#include "services/admob.h"

#include "platform/core/debug.h"
#include "platform/services/ad_network.h"
#include "services/ad_manager.h"
#include "services/common_utils.h"
#include "services/fire_base_manager.h"

Admob::Admob(AdManager* owner) : adManager(owner) {
  RequestInterstitial();
  RequestRewardedAd();
  LoadInterstitialAd();
}

Admob::~Admob() {
  // The advert objects may outlive this handler inside the network: nothing of theirs calls back.
  if (interstitial) interstitial->onClosed = nullptr;
  if (rewardBasedVideo) rewardBasedVideo->Destroy();
}

void Admob::RegisterAdmobListener(const std::string& key, IAdInterface* listener) {
  unregisterAdmobListener(key);
  // Entries under earlier keys stay stored, but events go only to the listener under this key.
  keyListener = key;
  // With a null listener no entry is made, so events reach nobody until the next registration.
  if (listener) listenerContainer[key] = Entry{listener, listener->alive_};
  _listener = listener;
}

void Admob::unregisterAdmobListener(const std::string& key) {
  listenerContainer.erase(key);
  _listener = nullptr;
}

Admob::IAdInterface* Admob::CurrentListener() {
  auto it = listenerContainer.find(keyListener);
  if (it == listenerContainer.end()) return nullptr;
  // The entry holds a raw pointer, usable only while the listener's own token lives; a dead entry
  // is erased when it is found.
  if (it->second.alive.expired()) {
    listenerContainer.erase(it);
    return nullptr;
  }
  return it->second.listener;
}

void Admob::RequestInterstitial() {
  engine::AdNetwork* network = AdManager::Network();
  if (!network) return;
  interstitial = network->CreateInterstitial(network->settings().interstitialUnit);
  std::weak_ptr<int> alive = token_;
  interstitial->onClosed = [this, alive] {
    if (!alive.expired()) HandleInterstitialClosed();
  };
}

void Admob::LoadInterstitialAd() {
  // The pointer is null when no network was installed at the request.
  if (interstitial) interstitial->Load();
}

void Admob::ShowInterstitial(const std::string& posTag) {
  if (!interstitial || !interstitial->loaded()) {
    // A load already under way is left to finish rather than started over.
    if (interstitial && !interstitial->loading()) LoadInterstitialAd();
    return;
  }
  FireBaseManager::LogShowFullAdEvent(posTag);
  interstitial->Show(posTag);
}

void Admob::HandleInterstitialClosed() { LoadInterstitialAd(); }

void Admob::RequestRewardedAd() {
  if (rewardBasedVideo) rewardBasedVideo->Destroy();
  // Cleared before the network check, so that without a network no destroyed video stays behind to
  // be shown.
  rewardBasedVideo.reset();
  engine::AdNetwork* network = AdManager::Network();
  if (!network) return;
  rewardBasedVideo = network->CreateRewarded(network->settings().rewardedUnit);
  std::weak_ptr<int> alive = token_;
  rewardBasedVideo->onUserEarnedReward = [this, alive] {
    if (!alive.expired()) HandleUserEarnedReward();
  };
  rewardBasedVideo->onClosed = [this, alive] {
    if (!alive.expired()) HandleRewardedAdClosed();
  };
  rewardBasedVideo->Load();
}

bool Admob::ShowRewardedAd() {
  engine::AdNetwork* network = AdManager::Network();
  if (!network || !network->networkReachable()) {
    CommonUtils::ShowShortToast(kNoInternet);
    return false;
  }
  // A second request while a video is on screen (two presses in one frame) must not replace
  // the video being watched: its reward would be lost.
  if (network->screen().kind != engine::AdScreen::Kind::None) return false;
  // The result is what Show reports, so even a loaded video can answer false.
  if (rewardBasedVideo && rewardBasedVideo->loaded()) return rewardBasedVideo->Show();
  CommonUtils::ShowShortToast(kNotReady);
  // This press shows nothing; the new request is for a later one.
  RequestRewardedAd();
  return false;
}

void Admob::CreateAd() {
  RequestInterstitial();
  RequestRewardedAd();
}

void Admob::HandleUserEarnedReward() {
  if (IAdInterface* listener = CurrentListener()) listener->onRewardedVideo();
}

void Admob::HandleRewardedAdClosed() {
  // The next video is requested before the listener is told, so its onAdClosed runs with that
  // request already made.
  RequestRewardedAd();
  if (IAdInterface* listener = CurrentListener()) listener->onAdClosed();
}
