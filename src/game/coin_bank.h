#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "services/admob.h"

namespace engine {
class Text;
}

// The coin bank panel's free coins, in either scene: a rewarded video pays
// FireBaseManager::GetCoinRewardWatchAd() coins when it closes after earning its reward (nothing
// for one closed early), and the coins fly from the free-coin button to the balance. Lives on the
// panel's object; the advert's listener under "freeCoinBank".
//
// In the menu the coins go to the menu's controller through the two callbacks, which whoever
// builds the panel there sets; without them the game scene's GameManager takes them.
class CoinBank : public engine::Component, public Admob::IAdInterface {
 public:
  static constexpr const char* kListener = "freeCoinBank";

  engine::Ref<engine::Transform> packOneButton;  // where the reward's coins start from
  bool isReward = false;                         // the current video has earned its reward
  engine::Ref<engine::Text> freeGoldCoinText;    // what one video pays

  // The menu's side: MainMenuUI::Instance()->IncreasePlayerCoin(amount) and
  // MainMenuUI::Instance()->CoinEffect(originPos, callBack).
  std::function<void(int amount)> increasePlayerCoin;
  std::function<void(engine::Ref<engine::Transform> originPos, std::function<void()> callBack)>
      coinEffect;

  // The first time the panel shows: the payout, as the remote configuration has it then.
  void Start() override;

  // Asks for a rewarded video, as the listener under "freeCoinBank". Without a video to show the
  // advert handler says so in a toast and nothing follows.
  void FreeCoinButton();
  void onRewardedVideo() override { isReward = true; }
  // Pays the reward if the video earned it (the payout read again now).
  void onAdClosed() override;
};
