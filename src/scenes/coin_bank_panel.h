#pragma once

#include <functional>

#include "game/coin_bank.h"
#include "platform/core/transform.h"

// The coin bank panel over the whole of `canvas`, hidden: a card on a dimmed backdrop (which keeps
// taps off what lies under it) with the free-coin offer and the close control
// "CoinBankButton/close", which calls `close` (the scene's own toggle of the panel). Build it after
// the canvas's other nodes, so it lies on top. The panel is the answer's object; the menu sets the
// answer's increasePlayerCoin and coinEffect.
engine::Ref<CoinBank> BuildCoinBankPanel(engine::Transform* canvas, std::function<void()> close);

// The offer alone, into `card` (a node of the panel's object `panel`, which gets the CoinBank):
// a title, the payout beside a stack of coins ("FreeGoldCoinText") and the accent button
// "FreeCoinButton", from which the reward's coins fly; and the close control.
engine::Ref<CoinBank> BuildCoinBankPanelContents(engine::GameObject& panel, engine::Transform* card,
                                                 std::function<void()> close);
