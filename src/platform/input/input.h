#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class GameObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What made a touch: a finger on a screen (also an input script's or a bot's touch) or the
// desktop's mouse button. Game rules that suit one and not the other ask.
enum class PointerSource { Finger, Mouse };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};       // screen pixels, origin at the bottom-left
  Vector2 deltaPosition{0, 0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
  PointerSource source = PointerSource::Finger;
};

// What the game reads: the touches of this frame. The mouse is touch 0 on the desktop, and the
// mouse-button answers follow touch 0 everywhere (the primary pointer). Under an input capture
// (InputState::SetCapture) the game sees no touches, no pinch and no wheel.
class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);
  // The touch with that finger id, if down this frame.
  static const Touch* FindTouch(int fingerId);
  static Vector2 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Pinch from the desktop (Ctrl + wheel): positive spreads.
  static float pinchDelta();
  // The mouse wheel without Ctrl this frame, in steps (positive y: turned away from the user),
  // and the screen point the mouse was over when it turned (the button need not be down).
  static Vector2 mouseScrollDelta();
  static Vector2 mouseScrollPosition();
};

// Raw pointer events from a host, turned into per-frame touch phases.
//
// Input capture: a root canvas's object may take every touch for itself (a full-screen advert
// over the game). The capture is asked for at any time and takes effect at the next frame's
// input step, so every part of a frame sees the same touches. While it holds:
//   - touches that begin go to the capture alone (capturedTouches); the game's view (touches,
//     Find, the mouse buttons, Input::*) does not list them;
//   - a touch the game had when the capture began is listed once more as Canceled, so whatever
//     it held is let go, and is hidden from everyone from then on;
//   - the game sees no pinch and no wheel; the wheel goes to the capture (capturedWheel).
// A touch taken from the game stays hidden from it until it lifts, also after the capture ended:
// the finger that closes an advert does not press what lies under it. The capture ends with
// ReleaseCapture, or when its object is destroyed or inactive.
class InputState {
 public:
  void PointerDown(int id, Vector2 pos, PointerSource source = PointerSource::Finger);
  void PointerMove(int id, Vector2 pos);
  void PointerUp(int id);
  void Pinch(float delta);
  // Wheel turns add up until the next frame; the last position counts.
  void Wheel(Vector2 pos, Vector2 steps);
  void CancelAll();

  // Asks for the capture from the next frame on (replacing another owner's); `owner` is the
  // object of a root canvas.
  void SetCapture(const Ref<GameObject>& owner);
  // Lets go from the next frame on, when `owner` is the one that asked last.
  void ReleaseCapture(const GameObject* owner);
  // The capture of this frame (set at its input step), or null.
  GameObject* capture() const;
  // What the next frame takes: the last request, while its object can hold it.
  GameObject* requestedCapture() const;

  // Applies the events queued since the last frame.
  void BeginFrame();

  // The game's view of this frame's touches.
  const std::vector<Touch>& touches() const { return game_; }
  const Touch* Find(int id) const;
  // The touches that began under a capture and are still down, with their phases; after the
  // capture ended they are listed here until they lift, but nothing takes them.
  const std::vector<Touch>& capturedTouches() const { return captured_; }
  // The last position of the game's touch 0.
  Vector2 mousePosition() const { return mouse_; }
  bool primaryDown() const;
  bool primaryBegan() const;
  bool primaryEnded() const;
  float pinch() const { return capturing_ ? 0.0f : pinchNow_; }
  Vector2 wheel() const { return capturing_ ? Vector2(0, 0) : wheelNow_; }
  Vector2 capturedWheel() const { return capturing_ ? wheelNow_ : Vector2(0, 0); }
  Vector2 wheelPosition() const { return wheelPos_; }

 private:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    int id;
    Vector2 pos;
    PointerSource source = PointerSource::Finger;
  };
  // Who a touch on the screen goes to, decided when it begins or when a capture takes it over.
  enum class Route { Game, Capture, Hidden };
  struct OnScreen {
    Touch touch;
    Route route = Route::Game;
  };
  void RouteTouches();

  std::deque<Event> queue_;
  std::vector<OnScreen> screen_;  // every touch on the screen
  std::vector<Touch> game_, captured_;
  // Weak: the input keeps no scene object alive.
  std::weak_ptr<GameObject> requested_, capture_;
  bool capturing_ = false;  // this frame, as its input step found it
  Vector2 mouse_{0, 0};
  float pinchQueued_ = 0, pinchNow_ = 0;
  Vector2 wheelQueued_{0, 0}, wheelNow_{0, 0};
  Vector2 wheelQueuedPos_{0, 0}, wheelPos_{0, 0};
};

}  // namespace engine
