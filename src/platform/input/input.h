#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/math.h"

namespace engine {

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
// mouse-button answers follow touch 0 everywhere (the primary pointer).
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
class InputState {
 public:
  void PointerDown(int id, Vector2 pos, PointerSource source = PointerSource::Finger);
  void PointerMove(int id, Vector2 pos);
  void PointerUp(int id);
  void Pinch(float delta);
  // Wheel turns add up until the next frame; the last position counts.
  void Wheel(Vector2 pos, Vector2 steps);
  void CancelAll();

  // Applies the events queued since the last frame.
  void BeginFrame();

  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* Find(int id) const;
  Vector2 mousePosition() const { return mouse_; }
  bool primaryDown() const;
  bool primaryBegan() const;
  bool primaryEnded() const;
  float pinch() const { return pinchNow_; }
  Vector2 wheel() const { return wheelNow_; }
  Vector2 wheelPosition() const { return wheelPos_; }

 private:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    int id;
    Vector2 pos;
    PointerSource source = PointerSource::Finger;
  };
  std::deque<Event> queue_;
  std::vector<Touch> touches_;
  Vector2 mouse_{0, 0};
  float pinchQueued_ = 0, pinchNow_ = 0;
  Vector2 wheelQueued_{0, 0}, wheelNow_{0, 0};
  Vector2 wheelQueuedPos_{0, 0}, wheelPos_{0, 0};
};

}  // namespace engine
