#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};       // screen pixels, origin at the bottom-left
  Vector2 deltaPosition{0, 0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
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
};

// Raw pointer events from a host, turned into per-frame touch phases.
class InputState {
 public:
  void PointerDown(int id, Vector2 pos);
  void PointerMove(int id, Vector2 pos);
  void PointerUp(int id);
  void Pinch(float delta);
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

 private:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    int id;
    Vector2 pos;
  };
  std::deque<Event> queue_;
  std::vector<Touch> touches_;
  Vector2 mouse_{0, 0};
  float pinchQueued_ = 0, pinchNow_ = 0;
};

}  // namespace engine
