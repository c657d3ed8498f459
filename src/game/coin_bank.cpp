/*
 * Registers itself as the advert listener before asking for a rewarded video, then waits for the
 * callbacks: the flag raised during the video decides whether its closing pays anything, and the
 * payment goes to whichever scene's side is present.
 */
#include "game/coin_bank.h"

#include <string>

#include "game/game_manager.h"
#include "platform/ui/text.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

void CoinBank::Start() {
  if (freeGoldCoinText)
    freeGoldCoinText->text = std::to_string(FireBaseManager::GetCoinRewardWatchAd());
}

void CoinBank::FreeCoinButton() {
  auto ads = AdManager::Instance();
  if (!ads || !ads->AdmobHandler()) return;
  ads->AdmobHandler()->RegisterAdmobListener(kListener, this);
  ads->ShowRewardedAd();
}

void CoinBank::onAdClosed() {
  if (!isReward) return;
  // Cleared first: whatever the payment sets off, this video pays once.
  isReward = false;
  const int amount = FireBaseManager::GetCoinRewardWatchAd();
  // The balance changes before the coins fly, so a missing coinEffect costs the player nothing.
  if (increasePlayerCoin) {
    increasePlayerCoin(amount);
    if (coinEffect) coinEffect(packOneButton, {});
  } else if (auto gm = GameManager::Instance()) {
    gm->IncreaseCoin(amount);
    gm->StartRoutine(gm->MoveAllCoinToDestination(packOneButton, {}));
  }
}
