/*
 * Builds the coin bank panel. BuildCoinBankPanel makes the hidden backdrop and the card, and
 * BuildCoinBankPanelContents fills a card, which may also be one that the caller built. The
 * CoinBank goes on the panel object and is handed the payout label and the button's transform; the
 * close control just runs the caller's function.
 */
#include "scenes/coin_bank_panel.h"

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/palette.h"
#include "scenes/ui_kit.h"

using engine::Ref;
using ui_kit::At;

namespace {
constexpr engine::Vector2 kCardSize{920, 900};
}  // namespace

Ref<CoinBank> BuildCoinBankPanelContents(engine::GameObject& panel, engine::Transform* card,
                                         std::function<void()> close) {
  ui_kit::Label("CoinBankTitle", card, At({0.5f, 1}, {0, -120}, {640, 110}), "Coin bank", 80, true);
  ui_kit::Label("CoinBankText", card, At({0.5f, 1}, {0, -235}, {820, 80}),
                "Watch a short video for free coins", 46, false);
  auto stack = ui_kit::Node("CoinStack", card, At({0.5f, 1}, {-130, -430}, {220, 220}));
  auto stackImage = stack->AddComponent<engine::Image>();
  stackImage->sprite = ui_kit::LoadIcon("coin_stack");
  stackImage->preserveAspect = true;
  stackImage->raycastTarget = false;
  // Created empty, as the bank gets the label to write the payout into.
  auto payout = ui_kit::Label("FreeGoldCoinText", card, At({0.5f, 1}, {120, -430}, {260, 140}), "",
                              110, true);
  payout->color = palette::kAccent;
  payout->raycastTarget = false;

  auto bank = panel.AddComponent<CoinBank>();
  bank->freeGoldCoinText = payout;
  // The buttons call the bank weakly, or the two would keep each other alive after the scene.
  std::weak_ptr<CoinBank> weak = bank.shared();
  auto free = ui_kit::Button("FreeCoinButton", card, At({0.5f, 0}, {0, 150}, {560, 160}),
                             "Watch video", 60, ui_kit::kButtonOn, [weak] {
                               // A press after the bank has gone does nothing: the pointer may
                               // have expired, or the object may be destroyed while something
                               // still holds it.
                               auto b = weak.lock();
                               if (b && !b->IsDestroyed()) b->FreeCoinButton();
                             });
  bank->packOneButton = engine::RefTo(free->transform());
  ui_kit::IconButton("CoinBankButton/close", card, {1, 1}, {-100, -100}, ui_kit::LoadIcon("close"),
                     std::move(close));
  return bank;
}

Ref<CoinBank> BuildCoinBankPanel(engine::Transform* canvas, std::function<void()> close) {
  auto panel =
      ui_kit::Node("CoinBankPanel", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // Hidden before the bank is added: it wakes at the first opening.
  panel->SetActive(false);
  // The dimming image sits on the panel itself, so the card, its child, is drawn over it.
  panel->AddComponent<engine::Image>()->color = palette::kDim;
  auto card = ui_kit::Panel("CoinBankCard", panel->transform(), At({0.5f, 0.5f}, {0, 0}, kCardSize),
                            palette::kCard);
  // The panel is still inactive here, so the bank is added and given its references before it
  // wakes.
  return BuildCoinBankPanelContents(*panel, card->transform(), std::move(close));
}
