#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace engine {

namespace {
const InputState& State() { return Engine::Current().input(); }
}  // namespace

int Input::touchCount() { return static_cast<int>(State().touches().size()); }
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
void InputState::Wheel(Vector2 pos, Vector2 steps) {
  wheelQueued_ += steps;
  wheelQueuedPos_ = pos;
}
void InputState::CancelAll() {
  for (const Touch& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      queue_.push_back({Kind::Up, t.fingerId, {}});
}

const Touch* InputState::Find(int id) const {
  for (const Touch& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

void InputState::BeginFrame() {
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended ||
                                         t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  auto find = [&](int id) -> Touch* {
    for (Touch& t : touches_)
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  // A touch begins and ends in different frames, so a press and release queued between two
  // frames still shows as down for one frame; such events wait for the next frame.
  while (!queue_.empty()) {
    const Event e = queue_.front();
    Touch* t = find(e.id);
    if (e.kind == Kind::Down) {
      if (t && (t->phase == TouchPhase::Ended)) break;
      if (t) {
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      } else {
        Touch n;
        n.fingerId = e.id;
        n.position = e.pos;
        n.phase = TouchPhase::Began;
        n.source = e.source;
        touches_.push_back(n);
      }
    } else if (e.kind == Kind::Move) {
      if (t && t->phase != TouchPhase::Ended) {
        if (e.pos != t->position) {
          t->deltaPosition += e.pos - t->position;
          t->position = e.pos;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
      }
    } else {  // Up
      if (t) {
        if (t->phase == TouchPhase::Began) break;
        t->phase = TouchPhase::Ended;
      }
    }
    queue_.pop_front();
  }
  if (const Touch* p = find(0)) mouse_ = p->position;
  pinchNow_ = pinchQueued_;
  pinchQueued_ = 0;
  wheelNow_ = wheelQueued_;
  wheelPos_ = wheelQueuedPos_;
  wheelQueued_ = Vector2(0, 0);
}

bool InputState::primaryDown() const {
  const Touch* t = Find(0);
  return t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
}
bool InputState::primaryBegan() const {
  const Touch* t = Find(0);
  return t && t->phase == TouchPhase::Began;
}
bool InputState::primaryEnded() const {
  const Touch* t = Find(0);
  return t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
}

}  // namespace engine
