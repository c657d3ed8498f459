/*
 * Queues pointer events as they arrive and turns them, once per BeginFrame, into a list of touches
 * with phases that the static Input calls read. BeginFrame drops finished touches, settles who
 * holds the capture, replays the queue until an event has to wait, and then has RouteTouches split
 * the touches between the game and the capture. Events queued in between change nothing that
 * readers see until the next BeginFrame. Find and the mouse button queries look only at the game's
 * share, so captured touches are invisible to them.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace engine {

namespace {
const InputState& State() { return Engine::Current().input(); }
}  // namespace

int Input::touchCount() { return static_cast<int>(State().touches().size()); }
// An index out of range gives a default Touch instead of failing.
Touch Input::GetTouch(int index) {
  const auto& t = State().touches();
  if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
  return t[index];
}
const Touch* Input::FindTouch(int fingerId) { return State().Find(fingerId); }
Vector2 Input::mousePosition() { return State().mousePosition(); }
bool Input::GetMouseButton(int button) { return button == 0 && State().primaryDown(); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().primaryBegan(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().primaryEnded(); }
float Input::pinchDelta() { return State().pinch(); }
Vector2 Input::mouseScrollDelta() { return State().wheel(); }
Vector2 Input::mouseScrollPosition() { return State().wheelPosition(); }

void InputState::PointerDown(int id, Vector2 pos, PointerSource source) {
  queue_.push_back({Kind::Down, id, pos, source});
}
void InputState::PointerMove(int id, Vector2 pos) { queue_.push_back({Kind::Move, id, pos}); }
void InputState::PointerUp(int id) { queue_.push_back({Kind::Up, id, {}}); }
void InputState::Pinch(float delta) { pinchQueued_ += delta; }
// Turns within one frame add up, but only the last position is kept.
void InputState::Wheel(Vector2 pos, Vector2 steps) {
  wheelQueued_ += steps;
  wheelQueuedPos_ = pos;
}
// Queues ordinary releases instead of changing phases here, so a touch that has only just begun is
// still seen to begin and end in different frames.
void InputState::CancelAll() {
  for (const OnScreen& s : screen_)
    if (s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled)
      queue_.push_back({Kind::Up, s.touch.fingerId, {}});
}

// Takes effect at the next BeginFrame; a later request replaces an earlier one.
void InputState::SetCapture(const Ref<GameObject>& owner) { requested_ = owner.shared(); }

// Only the object that holds the request can drop it, so a late release from a previous owner
// leaves a newer capture alone. The capture in force lasts until the next BeginFrame.
void InputState::ReleaseCapture(const GameObject* owner) {
  if (owner && requested_.lock().get() == owner) requested_.reset();
}

GameObject* InputState::capture() const {
  auto owner = capturing_ ? capture_.lock() : nullptr;
  return owner && !owner->IsDestroyed() ? owner.get() : nullptr;
}

GameObject* InputState::requestedCapture() const {
  auto owner = requested_.lock();
  return owner && !owner->IsDestroyed() && owner->activeInHierarchy() ? owner.get() : nullptr;
}

const Touch* InputState::Find(int id) const {
  for (const Touch& t : game_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

void InputState::BeginFrame() {
  // A finished touch has been readable for one whole frame by now, so it can go.
  screen_.erase(std::remove_if(screen_.begin(), screen_.end(),
                               [](const OnScreen& s) {
                                 return s.touch.phase == TouchPhase::Ended ||
                                        s.touch.phase == TouchPhase::Canceled;
                               }),
                screen_.end());
  // Touches start the frame as unmoved; the events replayed below raise the phase and add up the
  // movement.
  for (OnScreen& s : screen_) {
    s.touch.phase = TouchPhase::Stationary;
    s.touch.deltaPosition = {0, 0};
  }
  auto find = [&](int id) -> Touch* {
    for (OnScreen& s : screen_)
      if (s.touch.fingerId == id) return &s.touch;
    return nullptr;
  };
  // A capture asked for during the last frame holds from this one on.
  capturing_ = requestedCapture() != nullptr;
  // A request whose owner is destroyed or inactive is forgotten, so activating the object again
  // does not bring the capture back.
  if (!capturing_) requested_.reset();
  capture_ = requested_;
  // A touch begins and ends in different frames, so a press and release queued between two
  // frames still shows as down for one frame; such events wait for the next frame.
  while (!queue_.empty()) {
    const Event e = queue_.front();
    Touch* t = find(e.id);
    if (e.kind == Kind::Down) {
      // The same pointer pressed again waits until its ended touch has been removed. Two quick
      // taps queued together therefore take four frames: began, ended, began, ended.
      if (t && (t->phase == TouchPhase::Ended)) break;
      if (t) {
        // A second press of a pointer already down counts as a move.
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      } else {
        OnScreen n;
        n.touch.fingerId = e.id;
        n.touch.position = e.pos;
        n.touch.phase = TouchPhase::Began;
        n.touch.source = e.source;
        // The route is chosen when the touch begins: one that starts under a capture stays out of
        // the game's list until it ends, even if the capture is released first.
        n.route = capturing_ ? Route::Capture : Route::Game;
        screen_.push_back(n);
      }
    } else if (e.kind == Kind::Move) {
      if (t && t->phase != TouchPhase::Ended) {
        if (e.pos != t->position) {
          t->deltaPosition += e.pos - t->position;
          t->position = e.pos;
          // Began outranks Moved, so a press that also moves in its first frame is still reported
          // as a press; the movement remains in deltaPosition.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
      }
    } else {  // Up
      if (t) {
        // Leaving the loop holds back everything behind this release too, other pointers included,
        // which keeps events in their order of arrival.
        if (t->phase == TouchPhase::Began) break;
        t->phase = TouchPhase::Ended;
      }
    }
    queue_.pop_front();
  }
  // Must run after the queue is replayed, when phases are final, and before Find, which reads the
  // list it fills.
  RouteTouches();
  // With no touch 0 in the game's list, the last known position stays.
  if (const Touch* p = Find(0)) mouse_ = p->position;
  // Pinch and wheel totals last one frame: they are handed over and the queued sums start again
  // from zero.
  pinchNow_ = pinchQueued_;
  pinchQueued_ = 0;
  wheelNow_ = wheelQueued_;
  wheelPos_ = wheelQueuedPos_;
  wheelQueued_ = Vector2(0, 0);
}

void InputState::RouteTouches() {
  game_.clear();
  captured_.clear();
  for (OnScreen& s : screen_) {
    switch (s.route) {
      case Route::Game:
        if (capturing_) {
          // The capture takes it: the game lets go of it this frame, and sees it no more.
          Touch canceled = s.touch;
          // Only the copy is cancelled. The tracked touch keeps its own phase, so it stays on
          // record, hidden, until its real release; marked as cancelled, it would be erased at the
          // next BeginFrame.
          canceled.phase = TouchPhase::Canceled;
          game_.push_back(canceled);
          s.route = Route::Hidden;
        } else {
          game_.push_back(s.touch);
        }
        break;
      case Route::Capture:
        captured_.push_back(s.touch);
        break;
      case Route::Hidden:
        break;
    }
  }
}

// Touch 0 is the primary one, and the frame in which it begins already counts as down.
bool InputState::primaryDown() const {
  const Touch* t = Find(0);
  return t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
}
bool InputState::primaryBegan() const {
  const Touch* t = Find(0);
  return t && t->phase == TouchPhase::Began;
}
// A touch lost to a capture counts as released, so code waiting for the button to come up is not
// left hanging.
bool InputState::primaryEnded() const {
  const Touch* t = Find(0);
  return t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
}

}  // namespace engine
