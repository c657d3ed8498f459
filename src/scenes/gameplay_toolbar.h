#pragma once

#include "platform/core/transform.h"

class GameManager;

// The game scene's toolbar and its panels, bound to the hub's handlers (names as in
// docs/input-script.md):
//   - in the dock's toolbar row (`dock`, the tray strip): the hint "InGameButton(3)" with its
//     price or watch-an-advert badge;
//   - at the top: "SettingButton" and the coin balance, whose "CoinBankButton" opens the bank;
//   - on a rail standing on the dock: the sliding extension "ExtensionPanel" (its tab
//     "InGameButton(6)"; the lock "InGameButton(1)", the background picker "InGameButton(2)", the
//     preview "InGameButton(4)"), on the physics layer "ExtensionPanel" so a press on it takes no
//     piece, and the notification pop-up above it;
//   - the background picker "BackgroundScroll", in the dock's place while open.
// Build it after the tray and the displays, before the panels.
void BuildToolbar(engine::Transform* canvas, engine::Transform* dock, GameManager& gm);

// The modal panels over the whole canvas, hidden: settings, coin bank, the confirmation before
// going home and rate-us; then the coins that fly to the balance. Build them last.
void BuildGamePanels(engine::Transform* canvas, GameManager& gm);
