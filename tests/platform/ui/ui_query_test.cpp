#include "platform/ui/ui_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/scroll_rect.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::UiScene;

// Hears the press and nothing else, as a trigger bound to it would.
struct DownOnly : Cloneable<DownOnly>, IPointerDownHandler {
  int downs = 0;
  void OnPointerDown(PointerEventData&) override { ++downs; }
};

struct ClickOnly : Cloneable<ClickOnly>, IPointerClickHandler {
  void OnPointerClick(PointerEventData&) override {}
};

// "name [x y w h] interactable", to a tenth of a pixel.
std::vector<std::string> Listed() {
  std::vector<std::string> out;
  auto r = [](float v) { return std::round(v * 10) / 10; };
  for (const PressableNode& n : PressableNodes()) {
    std::ostringstream s;
    const Rect& rc = n.screenRect;
    s << n.node->name << " [" << r(rc.x) << " " << r(rc.y) << " " << r(rc.width) << " "
      << r(rc.height) << "] " << (n.interactable ? "true" : "false");
    out.push_back(s.str());
  }
  return out;
}

// 540 x 1200 pixels at half a pixel per canvas unit: a unit position (x, y) is pixel
// (270 + x / 2, 600 + y / 2).
struct MenuScene : UiScene {
  Ref<GameObject> play, modal, covered;
  int plays = 0;

  MenuScene() {
    play = ButtonAt("Play", nullptr, {0, 600}, {200, 100});
    play->GetComponent<Button>()->onClick.push_back([this] { ++plays; });
    ButtonAt("Greyed", nullptr, {0, 400}, {200, 100})->GetComponent<Button>()->interactable = false;
    auto group = Box("Group", nullptr, {0, 200}, {400, 200}, false);
    group->AddComponent<CanvasGroup>()->interactable = false;
    ButtonAt("Grouped", group->transform(), {0, 0}, {200, 100});
    ButtonAt("Hidden", nullptr, {-300, 600}, {200, 100})->SetActive(false);
    ButtonAt("Off", nullptr, {2000, 0}, {200, 100});
    ButtonAt("Edge", nullptr, {-500, -600}, {200, 100});  // its centre on, its left part off
    Box("Tray", nullptr, {0, -800}, {400, 100})->AddComponent<ScrollRect>();
    Box("Trigger", nullptr, {300, -800}, {100, 100})->AddComponent<DownOnly>();
    // A card that hears clicks, with a button over its centre: a press there is the button's.
    auto card = Box("Card", nullptr, {0, -400}, {400, 200});
    card->AddComponent<ClickOnly>();
    ButtonAt("CardButton", card->transform(), {0, 0}, {100, 100});
    // An opaque panel drawn over a button, with a button of its own.
    covered = ButtonAt("Covered", nullptr, {0, -1000}, {200, 100});
    modal = Box("Modal", nullptr, {0, -1000}, {600, 300});
    ButtonAt("ModalClose", modal->transform(), {250, 100}, {80, 80});
  }

  Ref<GameObject> ButtonAt(const std::string& name, Transform* parent, Vector2 at, Vector2 size) {
    auto go = Box(name, parent, at, size);
    go->AddComponent<Button>();
    return go;
  }
};

TEST(PressableNodes, WhatAPressCanReachBackToFront) {
  MenuScene s;
  s.Frame();
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "Play [220 875 100 50] true",
                          "Greyed [220 775 100 50] false",
                          "Grouped [220 675 100 50] false",
                          "Edge [-30 275 100 50] true",
                          "Trigger [395 175 50 50] true",
                          "CardButton [245 375 50 50] true",
                          "ModalClose [375 130 40 40] true",
                      }));

  // Each rect's centre is where a tap presses, and a press there reaches the node.
  for (const PressableNode& n : PressableNodes()) {
    SCOPED_TRACE(n.node->name);
    Vector2 at;
    ASSERT_TRUE(UiScreenCenter(*n.node, at));
    EXPECT_NEAR(at.x, n.screenRect.center().x, 0.01f);
    EXPECT_NEAR(at.y, n.screenRect.center().y, 0.01f);
  }
  s.Tap(s.Center(s.play));
  EXPECT_EQ(s.plays, 1);
}

TEST(PressableNodes, FollowsTheScreen) {
  MenuScene s;
  s.modal->SetActive(false);
  s.play->GetComponent<Button>()->SetEnabled(false);
  auto listed = Listed();
  EXPECT_EQ(listed.front(), "Greyed [220 775 100 50] false") << "Play's button is disabled";
  EXPECT_EQ(listed.back(), "Covered [220 75 100 50] true") << "the panel is gone";

  // A canvas drawn over the whole screen leaves only its own close button.
  auto overlay = CreateUIObject("Overlay", nullptr);
  overlay->AddComponent<Canvas>()->sortingOrder = 1;
  overlay->AddComponent<CanvasScaler>();
  s.Box("Shade", overlay->transform(), {0, 0}, {1080, 2400});
  s.ButtonAt("OverlayClose", overlay->transform(), {400, 1000}, {100, 100});
  EXPECT_EQ(Listed(), std::vector<std::string>{"OverlayClose [445 1075 50 50] true"});

  Engine::Current().RemoveModule<EventSystem>();
  EXPECT_TRUE(PressableNodes().empty()) << "nothing hears a press without the event system";
}

}  // namespace
}  // namespace engine
