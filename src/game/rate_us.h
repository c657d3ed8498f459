#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

// The rate-us panel, on the panel's own object: five stars and a submit button. A rating of 4 or
// 5 sends the player to the store page, a lower one only thanks them; either way the stored
// "already_rate" becomes 1, which ends the menu's prompt for good. Every opening starts afresh.
class RateUs : public engine::Component {
 public:
  static constexpr int kStars = 5;
  static constexpr const char* THANKS_TOAST = "Thanks for your feedback!";

  engine::Vector4 halfColor{};                                // an unchosen star
  engine::Vector4 fullColor{};                                // a chosen one
  std::array<engine::Ref<engine::Image>, kStars> starButton;  // left to right
  engine::Ref<engine::Button> submitButton;
  int totalStar = 0;

  void Awake() override;
  // Each opening: every star unchosen, nothing to submit.
  void OnEnable() override;

  // The star buttons, 1 to 5 from the left: that many stars chosen. Another number is ignored.
  void StartRateButton(int index);
  // Stores "already_rate", closes the panel, thanks (below 4 stars) or opens the store page, and
  // logs the rating. With no star chosen there is no rating: nothing happens (the button is off
  // then, so only a direct call gets here).
  void SubmitButton();

 private:
  void ColourStars(int chosen);
};

// The call of the controls that open and close the panel (RateAppButton): the pop-up sound,
// then the panel shown if hidden, hidden if shown.
void ToggleRatePanel(const engine::Ref<engine::GameObject>& panel);
