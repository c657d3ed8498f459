/*
 * Checks which object a touch reaches and which pointer, drag and click calls follow. Tests place
 * boxes on a UiScene, feed presses, moves and releases in screen pixels, and compare the calls
 * that recorder components append to a shared log. Raycasting chooses the graphic on top, and a
 * call it does not handle can go to a parent that does. Boxes are placed in canvas units, two to a
 * pixel on the 540 x 1200 screen, measured from the centre at pixel (270, 600).
 */
#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/text.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

using Log = std::vector<std::string>;

// Appends "name:event" for each call, so one log shared by several objects shows the order across
// them. The log pointer must be set before the first event, as Say uses it without a check; Record
// does that.
struct PointerRecorder : Cloneable<PointerRecorder>,
                         IPointerEnterHandler,
                         IPointerExitHandler,
                         IPointerDownHandler,
                         IPointerUpHandler,
                         IPointerClickHandler {
  Log* log = nullptr;
  void Say(const char* what) { log->push_back(name() + ":" + what); }
  void OnPointerEnter(PointerEventData&) override { Say("Enter"); }
  void OnPointerExit(PointerEventData&) override { Say("Exit"); }
  void OnPointerDown(PointerEventData&) override { Say("Down"); }
  void OnPointerUp(PointerEventData&) override { Say("Up"); }
  void OnPointerClick(PointerEventData&) override { Say("Click"); }
};

// Keeps the delta of each OnDrag besides the log, so a test can check what distance a drag step
// reports.
struct DragRecorder : Cloneable<DragRecorder>, IBeginDragHandler, IDragHandler, IEndDragHandler {
  Log* log = nullptr;
  std::vector<Vector2> deltas;
  void OnBeginDrag(PointerEventData& e) override {
    log->push_back(name() + ":BeginDrag");
    // The flag must already be set when the drag begins, not from the first OnDrag on.
    EXPECT_TRUE(e.dragging);
  }
  void OnDrag(PointerEventData& e) override {
    log->push_back(name() + ":Drag");
    deltas.push_back(e.delta);
  }
  void OnEndDrag(PointerEventData&) override { log->push_back(name() + ":EndDrag"); }
};

Ref<PointerRecorder> Record(const Ref<GameObject>& go, Log& log) {
  auto r = go->AddComponent<PointerRecorder>();
  r->log = &log;
  return r;
}

// 200 x 100 canvas units = 100 x 50 screen pixels around the screen centre (270, 600).
struct ButtonScene : UiScene {
  Ref<GameObject> go;
  Ref<Button> button;
  int clicks = 0;
  ButtonScene() {
    go = Box("button", nullptr, {0, 0}, {200, 100});
    button = go->AddComponent<Button>();
    // The callback holds this scene's address, so the scene must stay where it was built.
    button->onClick.push_back([this] { ++clicks; });
  }
};

TEST(EventSystem, ButtonClicksOnceWhenReleasedOverIt) {
  struct Case {
    const char* what;
    std::vector<Vector2> moves;  // after pressing the centre
    int clicks;
  };
  // The button reaches 25 pixels above and below the centre, so (270, 700) is outside and (275,
  // 605) inside. What counts is where the finger is released, not whether it left in between.
  const Case cases[] = {
      {"press and release", {}, 1},
      {"slide inside", {{300, 610}, {310, 590}}, 1},
      {"released outside", {{270, 700}}, 0},
      {"out and back in", {{270, 700}, {275, 605}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonScene s;
    s.Down({270, 600});
    for (Vector2 p : c.moves) s.Move(p);
    EXPECT_EQ(s.clicks, 0);
    s.Up();
    // Further frames would show a click that is delivered again after the release.
    s.Frame();
    s.Frame();
    EXPECT_EQ(s.clicks, c.clicks);
  }
}

TEST(EventSystem, ButtonTintsAndHonoursInteractable) {
  ButtonScene s;
  auto* image = s.go->GetComponent<Image>().get();
  // With a colour other than white, the product checked below differs from the tint alone.
  image->color = Vector4(1, 0.5f, 0.5f, 1);
  s.Down({270, 600});
  EXPECT_EQ(image->tint, s.button->pressedColor);
  EXPECT_EQ(image->vertexColor(), image->color * s.button->pressedColor);
  s.Move({270, 800});
  EXPECT_EQ(image->tint, s.button->normalColor);  // pressed but not over it
  s.Up();

  s.button->interactable = false;
  s.Tap({270, 600});
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(image->tint, s.button->disabledColor);

  s.button->interactable = true;
  // The group sits on the canvas, above the button, and must block it although the button's own
  // flag is true again.
  auto group = s.canvasObject->AddComponent<CanvasGroup>();
  group->interactable = false;
  s.Tap({270, 600});
  EXPECT_EQ(s.clicks, 0);
  group->interactable = true;
  s.Tap({270, 600});
  EXPECT_EQ(s.clicks, 1);
}

TEST(EventSystem, ALabelOnTheButtonPassesTheClickUp) {
  ButtonScene s;
  auto label = CreateUIObject("label", s.go->transform());
  // Anchors at the parent's corners and a zero size delta stretch the label over the whole button.
  RT(label)->SetAnchors({0, 0}, {1, 1});
  RT(label)->SetSizeDelta({0, 0});
  label->AddComponent<Text>()->text = "Play";
  s.Tap({250, 610});
  EXPECT_EQ(s.clicks, 1);
  // The label is what the ray hits, so the click counted above was passed up to its parent.
  EXPECT_EQ(s.events->Raycast({250, 610}), label.get());
}

TEST(EventSystem, EnterExitDownUpAndClickArriveInOrder) {
  struct Case {
    const char* what;
    Vector2 releaseAt;
    Log expected;
  };
  // A covers x from 150 to 250 pixels and B from 290 to 390. The Up goes to A, which took the
  // press, even when the finger ends on B, and neither gets a Click then. The closing Exit goes to
  // whatever is still under the finger, so the last case has none after the Up.
  const Case cases[] = {
      {"released on A", {200, 600}, {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
      {"slid onto B", {340, 600}, {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up", "B:Exit"}},
      {"slid off both", {270, 900}, {"A:Enter", "A:Down", "A:Exit", "A:Up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiScene s;
    Log log;
    Record(s.Box("A", nullptr, {-140, 0}, {200, 200}), log);
    Record(s.Box("B", nullptr, {140, 0}, {200, 200}), log);
    s.Down({200, 600});
    s.Move(c.releaseAt);
    s.Up();
    EXPECT_EQ(log, c.expected);
  }
}

TEST(EventSystem, TheGraphicDrawnLastTakesThePress) {
  UiScene s;
  Log log;
  auto a = s.Box("A", nullptr, {0, 0}, {300, 300});
  // B's centre is 25 pixels to the right, so it spans 220 to 370 and A 195 to 345. Pixel 270 lies
  // in both, 210 in A alone.
  auto b = s.Box("B", nullptr, {50, 0}, {300, 300});
  auto inner = s.Box("inner", a->transform(), {0, 0}, {40, 40});
  Record(a, log);
  Record(b, log);
  auto press = [&](Vector2 p) {
    log.clear();
    s.Down(p);
    s.Up();
    return log.empty() ? std::string() : log[1];  // [0] is the Enter
  };
  EXPECT_EQ(press({270, 600}), "B:Down");
  EXPECT_EQ(press({210, 600}), "A:Down");  // outside B
  // As first sibling B is drawn before A and A's child, so the same point now belongs to A's side.
  b->transform()->SetAsFirstSibling();
  EXPECT_EQ(press({270, 600}), "A:Down");  // via inner, drawn after its parent
  EXPECT_EQ(s.events->Raycast({270, 600}), inner.get());

  // A canvas drawn later covers this one wherever it has a graphic.
  auto overlay = CreateUIObject("overlay", nullptr);
  auto canvas2 = overlay->AddComponent<Canvas>();
  overlay->AddComponent<CanvasScaler>();
  canvas2->sortingOrder = 1;
  auto c = s.Box("C", overlay->transform(), {0, 0}, {100, 100});
  Record(c, log);
  EXPECT_EQ(press({270, 600}), "C:Down");
  // Changing the order of a live canvas must take effect at the next press.
  canvas2->sortingOrder = -1;
  EXPECT_EQ(press({270, 600}), "A:Down");
}

TEST(EventSystem, TouchesPassThroughWhatDoesNotBlock) {
  struct Case {
    const char* what;
    std::function<void(const Ref<GameObject>& top, const Ref<GameObject>& holder)> setup;
    std::string expected;
  };
  // Each setup changes top or its holder before the press at the centre, where top and bottom
  // overlap. The expected entry tells whether the press stopped at top or went through to bottom.
  const Case cases[] = {
      {"plain", [](auto&, auto&) {}, "top:Down"},
      {"not a raycast target",
       [](auto& top, auto&) { top->template GetComponent<Image>()->raycastTarget = false; },
       "bottom:Down"},
      {"inactive", [](auto& top, auto&) { top->SetActive(false); }, "bottom:Down"},
      {"graphic disabled",
       [](auto& top, auto&) { top->template GetComponent<Image>()->SetEnabled(false); },
       "bottom:Down"},
      {"group stops blocking",
       [](auto&, auto& holder) {
         // In a generic lambda the type of holder is dependent, so the template keyword is needed
         // before a member template with explicit arguments.
         holder->template AddComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       "bottom:Down"},
      {"inner group ignores its parent",
       [](auto& top, auto& holder) {
         holder->template AddComponent<CanvasGroup>()->blocksRaycasts = false;
         // Its own group cuts top off from the holder's setting, so it blocks again.
         top->template AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       "top:Down"},
      {"invisible still blocks",
       [](auto& top, auto&) { top->template GetComponent<Image>()->color.a = 0; }, "top:Down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiScene s;
    Log log;
    Record(s.Box("bottom", nullptr, {0, 0}, {400, 400}), log);
    // The holder must take no touch itself, or it would cover bottom in the cases where top lets
    // the press through.
    auto holder = s.Box("holder", nullptr, {0, 0}, {400, 400}, false);
    auto top = s.Box("top", holder->transform(), {0, 0}, {100, 100});
    Record(top, log);
    c.setup(top, holder);
    s.Down({270, 600});
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], c.expected);
    // True in the pass-through cases too, as the finger is then over bottom.
    EXPECT_TRUE(EventSystem::IsPointerOverUI(0));
  }
}

TEST(EventSystem, AMaskedOutPartTakesNoTouch) {
  UiScene s;
  Log log;
  auto back = s.Box("back", nullptr, {0, 0}, {1080, 2400});
  // The mask spans 220 to 320 pixels across, while wide reaches from 70 to 470.
  auto viewport = s.Box("viewport", nullptr, {0, 0}, {200, 200}, false);
  auto mask = viewport->AddComponent<RectMask2D>();
  auto wide = s.Box("wide", viewport->transform(), {0, 0}, {800, 100});
  Record(back, log);
  Record(wide, log);
  auto pressed = [&](Vector2 p) {
    log.clear();
    s.Down(p);
    s.Up();
    return log.size() > 1 ? log[1] : std::string();
  };
  EXPECT_EQ(pressed({270, 600}), "wide:Down");
  EXPECT_EQ(pressed({370, 600}), "back:Down");  // 200 units right: outside the 200-unit mask
  EXPECT_EQ(pressed({315, 600}), "wide:Down");  // 90 units right: inside
  // The point refused before now hits, which shows that the mask alone kept it out.
  mask->SetEnabled(false);
  EXPECT_EQ(pressed({370, 600}), "wide:Down");
}

TEST(EventSystem, PointerOverUiFollowsTheTouch) {
  ButtonScene s;
  EXPECT_FALSE(EventSystem::IsPointerOverUI(0));
  s.Down({100, 100});
  EXPECT_FALSE(EventSystem::IsPointerOverUI(0));
  // The finger went down beside the button, yet sliding onto it must count as being over UI.
  s.Move({270, 600});
  EXPECT_TRUE(EventSystem::IsPointerOverUI(0));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(1));
  const PointerEventData* d = s.events->pointer(0);
  ASSERT_NE(d, nullptr);
  // The press position stays where the finger went down, while position follows it.
  EXPECT_EQ(d->pressPosition, Vector2(100, 100));
  EXPECT_EQ(d->position, Vector2(270, 600));
  EXPECT_EQ(d->pointerEnter.get(), s.go.get());
  s.Up();
  EXPECT_TRUE(EventSystem::IsPointerOverUI(0));  // the release frame still counts
  s.Frame();
  EXPECT_FALSE(EventSystem::IsPointerOverUI(0));
  EXPECT_EQ(s.events->pointer(0), nullptr);
}

TEST(EventSystem, DragStartsPastTheThresholdAndCancelsTheClick) {
  UiScene s;
  Log log;
  auto panel = s.Box("panel", nullptr, {0, 0}, {600, 600});
  // The button has no drag handler, so a drag that starts on it must go up to the panel.
  auto drag = panel->AddComponent<DragRecorder>();
  drag->log = &log;
  auto buttonGo = s.Box("button", panel->transform(), {0, 0}, {200, 200});
  Record(buttonGo, log);
  int clicks = 0;
  buttonGo->AddComponent<Button>()->onClick.push_back([&] { ++clicks; });

  s.Down({270, 600});
  s.Move({279, 600});  // 9 px: not yet
  EXPECT_EQ(log, (Log{"button:Enter", "button:Down"}));
  s.Move({282, 600});  // 12 px
  s.Move({290, 605});
  s.Up();
  // The move past the threshold begins the drag, sends the button its Up early and then delivers
  // the first Drag. The real release ends the drag without a second Up or a Click.
  EXPECT_EQ(log, (Log{"button:Enter", "button:Down", "panel:BeginDrag", "button:Up", "panel:Drag",
                      "panel:Drag", "panel:EndDrag", "button:Exit"}));
  ASSERT_EQ(drag->deltas.size(), 2u);
  // The first delta is 282 - 279 = 3, counted from the previous move and not from the press at
  // 270.
  EXPECT_EQ(drag->deltas[0], Vector2(3, 0));
  EXPECT_EQ(drag->deltas[1], Vector2(8, 5));
  EXPECT_EQ(clicks, 0);
  // The early Up must also take the pressed tint off the button.
  EXPECT_EQ(buttonGo->GetComponent<Image>()->tint, Vector4(1));
}

TEST(EventSystem, TwoFingersPressTwoButtonsAtOnce) {
  UiScene s;
  int left = 0, right = 0;
  auto a = s.Box("left", nullptr, {-300, 0}, {200, 200});
  auto b = s.Box("right", nullptr, {300, 0}, {200, 200});
  a->AddComponent<Button>()->onClick.push_back([&] { ++left; });
  b->AddComponent<Button>()->onClick.push_back([&] { ++right; });
  // Both presses go in before one frame, so two pointers are handled in the same step. 300 units
  // are 150 pixels, which puts the buttons at x 120 and 420.
  s.engine.input().PointerDown(0, {120, 600});
  s.engine.input().PointerDown(1, {420, 600});
  s.Frame();
  // Lifting the second finger first shows that each pointer keeps its own press: the left button
  // must neither click nor lose its press.
  s.engine.input().PointerUp(1);
  s.Frame();
  EXPECT_EQ(right, 1);
  EXPECT_EQ(left, 0);
  s.engine.input().PointerUp(0);
  s.Frame();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

}  // namespace
}  // namespace engine
