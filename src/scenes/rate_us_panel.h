#pragma once

#include "game/rate_us.h"
#include "platform/core/transform.h"

// The rate-us panel over the whole of `canvas`, hidden: a card on a dimmed backdrop (which keeps
// taps off what lies under it) with a title, the five stars "StartRateButton(1)" ...
// "StartRateButton(5)", the accent button "SubmitButton" and the close control
// "RateAppButton/close", which closes it as RateAppButton does (ToggleRatePanel). Build it after
// the canvas's other nodes, so it lies on top. The panel is the answer's object.
engine::Ref<RateUs> BuildRateUsPanel(engine::Transform* canvas);
