#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/box_collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_handlers.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using Log = std::vector<std::string>;

// Everything a UI object, a collider or a component reading Input can hear, written to one log.
struct Everything : Cloneable<Everything>,
                    IPointerEnterHandler,
                    IPointerExitHandler,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler,
                    IBeginDragHandler,
                    IDragHandler,
                    IEndDragHandler,
                    IScrollHandler {
  Log* log = nullptr;
  void Say(const std::string& what) { log->push_back(name() + ":" + what); }
  void OnPointerEnter(PointerEventData&) override { Say("enter"); }
  void OnPointerExit(PointerEventData&) override { Say("exit"); }
  void OnPointerDown(PointerEventData&) override { Say("down"); }
  void OnPointerUp(PointerEventData&) override { Say("up"); }
  void OnPointerClick(PointerEventData&) override { Say("click"); }
  void OnBeginDrag(PointerEventData&) override { Say("begin-drag"); }
  void OnDrag(PointerEventData&) override { Say("drag"); }
  void OnEndDrag(PointerEventData&) override { Say("end-drag"); }
  void OnScroll(PointerEventData&) override { Say("scroll"); }
  void OnMouseDown() override { Say("mouse-down"); }
  void OnMouseUp() override { Say("mouse-up"); }
};

// What game code reading Input sees each frame it sees anything.
struct InputReader : Cloneable<InputReader> {
  Log* log = nullptr;
  void Update() override {
    static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
    for (int i = 0; i < Input::touchCount(); ++i)
      log->push_back("input:" + std::to_string(Input::GetTouch(i).fingerId) + ":" +
                     kPhases[static_cast<int>(Input::GetTouch(i).phase)]);
    if (Input::GetMouseButtonUp(0)) log->push_back("input:button-up");
    if (Input::pinchDelta() != 0) log->push_back("input:pinch");
    if (Input::mouseScrollDelta() != Vector2(0)) log->push_back("input:wheel");
  }
};

// A scene canvas filled by "Board" (a UI object with every handler), a collider "Piece" in the
// middle of the screen, a reader of Input, and a second canvas "Capture" drawn over the scene
// with one small button "Take" in its upper half and nothing else: the capture holds without a
// backdrop that catches the touches.
struct CaptureScene : uitest::UiScene {
  Log log;
  Ref<GameObject> board, captureCanvas, take;
  int takeClicks = 0;

  CaptureScene() {
    Physics2D::Install(engine);
    board = Box("Board", nullptr, {0, 0}, {1080, 2400});
    board->AddComponent<Everything>()->log = &log;
    auto piece = GameObject::Create("Piece");
    piece->AddComponent<BoxCollider2D>()->size = {2, 2};
    piece->AddComponent<Everything>()->log = &log;
    GameObject::Create("Reader")->AddComponent<InputReader>()->log = &log;

    captureCanvas = CreateUIObject("Capture", nullptr);
    captureCanvas->AddComponent<Canvas>()->sortingOrder = 10;
    captureCanvas->AddComponent<CanvasScaler>();
    take = CreateUIObject("Take", captureCanvas->transform());
    RT(take)->SetAnchoredPosition({0, 600});
    RT(take)->SetSizeDelta({200, 200});
    take->AddComponent<Image>();
    take->AddComponent<Button>()->onClick.push_back([this] { ++takeClicks; });
    Frame();  // the collider joins the world
  }

  void Capture() { engine.input().SetCapture(captureCanvas); }
  void Release() { engine.input().ReleaseCapture(captureCanvas.get()); }
  Vector2 middle() const { return {270, 600}; }
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }
};

TEST(InputCapture, NothingUnderTheCaptureHearsATouchAWheelOrAPinch) {
  CaptureScene s;
  s.Capture();
  s.Frame();
  ASSERT_EQ(s.engine.input().capture(), s.captureCanvas.get());

  s.Down(s.middle());
  s.Move(s.middle() + Vector2(0, 120));
  s.Move(s.middle() + Vector2(40, 200));
  s.Up();
  s.engine.input().Wheel(s.middle(), {0, 1});
  s.engine.input().Pinch(30);
  s.Frame();
  s.Frame();
  EXPECT_EQ(s.Take(), Log{});
  EXPECT_EQ(s.events->Raycast(s.middle()), nullptr);
  EXPECT_EQ(s.events->Raycast(s.Center(s.take)), s.take.get());

  s.Tap(s.Center(s.take));
  EXPECT_EQ(s.takeClicks, 1);
  EXPECT_EQ(s.Take(), Log{});

  // Let go: the next touch and wheel turn are the game's again.
  s.Release();
  s.Frame();
  EXPECT_EQ(s.engine.input().capture(), nullptr);
  s.Tap(s.middle());
  s.engine.input().Wheel(s.middle(), {0, 1});
  s.Frame();
  EXPECT_EQ(s.Take(), (Log{"Board:enter", "Board:down", "Piece:mouse-down", "input:0:began",
                           "Board:up", "Board:click", "Board:exit", "Piece:mouse-up",
                           "input:0:ended", "input:button-up", "Board:scroll", "input:wheel"}));
}

TEST(InputCapture, AFingerHeldWhenTheCaptureBeginsIsCanceledOnceThenHiddenUntilItLifts) {
  CaptureScene s;
  s.Down(s.middle());
  s.Move(s.middle() + Vector2(0, 40));  // past the drag threshold
  EXPECT_EQ(s.Take(), (Log{"Board:enter", "Board:down", "Piece:mouse-down", "input:0:began",
                           "Board:begin-drag", "Board:drag", "input:0:moved"}));

  s.Capture();
  s.Frame();
  // Let go of everywhere, as a lifted finger but without a click.
  EXPECT_EQ(s.Take(), (Log{"Board:up", "Board:end-drag", "Board:exit", "Piece:mouse-up",
                           "input:0:canceled", "input:button-up"}));

  s.Move(s.middle() + Vector2(0, 200));
  s.Frame();
  s.Release();
  s.Move(s.middle());  // the capture is gone, the finger is still down
  s.Frame();
  s.Up();
  s.Frame();
  EXPECT_EQ(s.Take(), Log{});

  s.Tap(s.middle());
  EXPECT_EQ(s.Take(), (Log{"Board:enter", "Board:down", "Piece:mouse-down", "input:0:began",
                           "Board:up", "Board:click", "Board:exit", "Piece:mouse-up",
                           "input:0:ended", "input:button-up"}));
}

// The finger that presses the capture's button and whose press ends the capture (an advert's
// close) lifts over the game: nothing of the game hears it.
TEST(InputCapture, ATouchThatBeganUnderTheCaptureNeverReachesTheGame) {
  struct Case {
    const char* what;
    bool releaseOnClick;  // else the capture ends while the finger is down
    int clicks;
  };
  for (const Case c : {Case{"released by the button's click", true, 1},
                       Case{"ended under a held finger", false, 0}}) {
    SCOPED_TRACE(c.what);
    CaptureScene s;
    if (c.releaseOnClick) s.take->GetComponent<Button>()->onClick.push_back([&s] { s.Release(); });
    s.Capture();
    s.Frame();
    const Vector2 at = s.Center(s.take);
    s.Down(at);
    if (!c.releaseOnClick) {
      s.Release();
      s.Frame();
      EXPECT_EQ(s.engine.input().capture(), nullptr);
      s.Move(s.middle());  // off the button, onto the game
    }
    s.Up();
    s.Frame();
    s.Frame();
    EXPECT_EQ(s.takeClicks, c.clicks);
    EXPECT_EQ(s.engine.input().capture(), nullptr);
    EXPECT_EQ(s.Take(), Log{});

    s.Tap(s.middle());
    EXPECT_EQ(s.Take().size(), 10u) << "the next touch is the game's";
  }
}

TEST(InputCapture, HoldsFromTheNextFrameWhileItsObjectIsThereAndActive) {
  CaptureScene s;
  s.Capture();
  // Asked for: the next touches meet it, so Raycast already answers as they will.
  EXPECT_EQ(s.engine.input().capture(), nullptr);
  EXPECT_EQ(s.engine.input().requestedCapture(), s.captureCanvas.get());
  EXPECT_EQ(s.events->Raycast(s.middle()), nullptr);
  s.Frame();
  EXPECT_EQ(s.engine.input().capture(), s.captureCanvas.get());

  s.captureCanvas->SetActive(false);
  EXPECT_EQ(s.engine.input().requestedCapture(), nullptr);
  s.Tap(s.middle());
  EXPECT_EQ(s.Take().size(), 10u) << "an inactive canvas holds no capture";

  s.captureCanvas->SetActive(true);
  s.Capture();
  s.Frame();
  ASSERT_EQ(s.engine.input().capture(), s.captureCanvas.get());
  Destroy(s.captureCanvas);
  s.Frame();
  EXPECT_EQ(s.engine.input().capture(), nullptr);
  s.Tap(s.middle());
  EXPECT_EQ(s.Take().size(), 10u) << "a destroyed canvas holds no capture";
}

}  // namespace
}  // namespace engine
