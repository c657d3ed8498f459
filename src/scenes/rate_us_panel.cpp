#include "scenes/rate_us_panel.h"

#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "scenes/palette.h"
#include "scenes/ui_kit.h"

using engine::Ref;
using ui_kit::At;

namespace {
constexpr engine::Vector2 kCardSize{920, 780};
constexpr float kStarSpacing = 170;  // a 160-unit star and a small gap
}  // namespace

Ref<RateUs> BuildRateUsPanel(engine::Transform* canvas) {
  auto panel = ui_kit::Node("RateAppPanel", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // Hidden before anything is added: RateUs wakes at the first opening, with its stars wired.
  panel->SetActive(false);
  panel->AddComponent<engine::Image>()->color = palette::kDim;

  auto card = ui_kit::Panel("RateUsCard", panel->transform(), At({0.5f, 0.5f}, {0, 0}, kCardSize),
                            palette::kCard);
  engine::Transform* c = card->transform();
  ui_kit::Label("RateUsTitle", c, At({0.5f, 1}, {0, -120}, {560, 110}), "Rate us", 80, true);
  ui_kit::Label("RateUsText", c, At({0.5f, 1}, {0, -235}, {820, 80}), "How do you like the game?",
                48, false);

  auto rate = panel->AddComponent<RateUs>();
  // The panel keeps its buttons and they call it back: weakly, or the two would keep each other
  // alive after the scene goes.
  std::weak_ptr<RateUs> weak = rate.shared();
  const auto star = ui_kit::LoadIcon("star");
  for (int i = 0; i < RateUs::kStars; ++i) {
    const int index = i + 1;
    auto button = ui_kit::IconButton("StartRateButton(" + std::to_string(index) + ")", c, {0.5f, 1},
                                     {(i - 2) * kStarSpacing, -410}, star, [weak, index] {
                                       auto r = weak.lock();
                                       if (r && !r->IsDestroyed()) r->StartRateButton(index);
                                     });
    rate->starButton[i] = button->GetComponent<engine::Image>();
  }

  auto submit = ui_kit::Button("SubmitButton", c, At({0.5f, 0}, {0, 140}, {520, 150}), "Submit", 60,
                               ui_kit::kButtonOn, [weak] {
                                 auto r = weak.lock();
                                 if (r && !r->IsDestroyed()) r->SubmitButton();
                               });
  rate->submitButton = submit->GetComponent<engine::Button>();

  ui_kit::IconButton("RateAppButton/close", c, {1, 1}, {-100, -100}, ui_kit::LoadIcon("close"),
                     [panel] { ToggleRatePanel(panel); });
  return rate;
}
