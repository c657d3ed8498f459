/*
 * Presses and drags a slider in screen pixels and checks that its value, its notifications and the
 * placement of fill and handle agree. The scene wires up the slider and records the notified
 * values in order. A touch at pixel x lies (x - 70) / 400 along the track, and that fraction is
 * scaled into the value range. Tests set range and options before the first touch.
 */
#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

// An 800 x 80 slider at the screen centre (400 x 40 px, x from 70 to 470), with a fill area and
// a handle area that both stretch over it.
struct SliderScene : UiScene {
  Ref<GameObject> go, fill, handle;
  Ref<Slider> slider;
  std::vector<float> changes;

  explicit SliderScene(Slider::Direction dir = Slider::Direction::LeftToRight) {
    go = Box("slider", nullptr, {0, 0}, {800, 80});
    auto fillArea = Box("fillArea", go->transform(), {0, 0}, {0, 0}, false);
    RT(fillArea)->SetAnchors({0, 0}, {1, 1});
    fill = Box("fill", fillArea->transform(), {0, 0}, {0, 0});
    auto handleArea = Box("handleArea", go->transform(), {0, 0}, {0, 0}, false);
    RT(handleArea)->SetAnchors({0, 0}, {1, 1});
    handle = Box("handle", handleArea->transform(), {0, 0}, {40, 0});
    slider = go->AddComponent<Slider>();
    slider->direction = dir;
    slider->fillRect = RefTo(RT(fill));
    slider->handleRect = RefTo(RT(handle));
    slider->onValueChanged.push_back([this](float v) { changes.push_back(v); });
  }
  float handleScreenX() {
    Vector2 at;
    EXPECT_TRUE(UiScreenCenter(*handle, at));
    return at.x;
  }
};

// With a range of 10 to 20, x 170 is 100 / 400 of the track, giving 12.5 and a fill of 200 of the
// 800 units. A 5 pixel move already counts, and x 900 is clamped to the maximum.
TEST(Slider, PressAndDragSetTheValueAlongTheTrack) {
  SliderScene s;
  s.slider->minValue = 10;
  s.slider->maxValue = 20;
  s.Down({170, 600});  // a quarter along
  EXPECT_NEAR(s.slider->value(), 12.5f, 1e-4f);
  EXPECT_NEAR(s.handleScreenX(), 170, 0.01f);
  EXPECT_NEAR(RT(s.fill)->rect().width, 200, 1e-3f);
  s.Move({175, 600});  // no threshold for a slider
  EXPECT_NEAR(s.slider->value(), 12.625f, 1e-4f);
  s.Move({900, 600});  // beyond the end
  EXPECT_FLOAT_EQ(s.slider->value(), 20);
  EXPECT_NEAR(RT(s.fill)->rect().width, 800, 1e-3f);
  s.Up();
  EXPECT_EQ(s.changes, (std::vector<float>{12.5f, 12.625f, 20}));
}

TEST(Slider, WholeNumbersRoundAndRepeatsDoNotNotify) {
  SliderScene s;
  s.slider->maxValue = 4;
  s.slider->wholeNumbers = true;
  s.Down({200, 600});  // 0.325 of the way: 1.3
  EXPECT_EQ(s.slider->value(), 1);
  s.Move({210, 600});  // 1.4: still 1
  s.Move({260, 600});  // 1.9
  s.Up();
  EXPECT_EQ(s.changes, (std::vector<float>{1, 2}));
  s.slider->SetValueWithoutNotify(3);
  // The value is already 3, so this adds no notification, yet the silent set before it must still
  // have moved the fill to 3 / 4.
  s.slider->SetValue(3);
  EXPECT_EQ(s.changes.size(), 2u);
  EXPECT_NEAR(RT(s.fill)->anchorMax().x, 0.75f, 1e-6f);
}

TEST(Slider, ReversedDirectionFillsFromTheEnd) {
  SliderScene s(Slider::Direction::RightToLeft);
  s.Down({170, 600});  // a quarter from the left is three quarters from the start
  s.Up();
  EXPECT_NEAR(s.slider->value(), 0.75f, 1e-4f);
  // The fill spans 0.25 to 1, anchored at the right, while the handle stays under the finger.
  EXPECT_NEAR(RT(s.fill)->anchorMin().x, 0.25f, 1e-4f);
  EXPECT_EQ(RT(s.fill)->anchorMax().x, 1);
  EXPECT_NEAR(s.handleScreenX(), 170, 0.01f);
}

TEST(Slider, NotInteractableIgnoresTouchesButTakesCode) {
  SliderScene s;
  s.slider->interactable = false;
  // On an interactable slider this touch would give 300 / 400, or 0.75.
  s.Tap({370, 600});
  EXPECT_EQ(s.slider->value(), 0);
  s.slider->SetValue(0.5f);
  EXPECT_NEAR(s.handleScreenX(), 270, 0.01f);
}

}  // namespace
}  // namespace engine
