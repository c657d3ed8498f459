#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace engine {

namespace {

// How far content dragged `over` past its bound really moves: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize *
         (over < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (viewport.alive()) return viewport.get();
  return dynamic_cast<RectTransform*>(transform());
}

Camera* ScrollRect::eventCamera() const {
  Canvas* c = Canvas::Of(transform());
  return c ? c->rootCanvas()->camera() : nullptr;
}

Rect ScrollRect::ViewBounds() const {
  RectTransform* v = viewRect();
  return v ? v->rect() : Rect();
}

Rect ScrollRect::ContentBounds() const {
  RectTransform* v = viewRect();
  if (!v || !content.alive()) return Rect();
  Vector3 corners[4];
  content->GetWorldCorners(corners);
  Vector2 lo(INFINITY), hi(-INFINITY);
  for (const Vector3& c : corners) {
    Vector2 p(v->InverseTransformPoint(c));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Rect b = Rect::MinMax(lo, hi);
  Rect view = v->rect();
  Vector2 pivot = content->pivot();
  if (b.width < view.width) {
    b.x -= (view.width - b.width) * pivot.x;
    b.width = view.width;
  }
  if (b.height < view.height) {
    b.y -= (view.height - b.height) * pivot.y;
    b.height = view.height;
  }
  return b;
}

Vector2 ScrollRect::ParentToView(Vector2 d) const {
  RectTransform* v = viewRect();
  if (!v || !content.alive()) return d;
  Transform* parent = content->parent();
  Matrix4 m = v->worldToLocalMatrix() * (parent ? parent->localToWorldMatrix() : Matrix4(1));
  return Vector2(m * Vector4(d, 0, 0));
}

Vector2 ScrollRect::ViewToParent(Vector2 d) const {
  RectTransform* v = viewRect();
  if (!v || !content.alive()) return d;
  Transform* parent = content->parent();
  Matrix4 m = (parent ? parent->worldToLocalMatrix() : Matrix4(1)) * v->localToWorldMatrix();
  return Vector2(m * Vector4(d, 0, 0));
}

Vector2 ScrollRect::OffsetFor(Vector2 delta) const {
  if (movementType == MovementType::Unrestricted || !content.alive()) return Vector2(0);
  Rect view = ViewBounds(), c = ContentBounds();
  Vector2 d = ParentToView(delta);
  Vector2 lo = c.min() + d, hi = c.max() + d;
  Vector2 off(0);
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    if (lo[a] > view.min()[a]) {
      off[a] = view.min()[a] - lo[a];
    } else if (hi[a] < view.max()[a]) {
      off[a] = view.max()[a] - hi[a];
    }
  }
  return ViewToParent(off);
}

Vector2 ScrollRect::ContentPosition() const {
  return content.alive() ? content->anchoredPosition() : Vector2(0);
}

void ScrollRect::SetContentPosition(Vector2 p) {
  if (!content.alive()) return;
  Vector2 now = content->anchoredPosition();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p != now) content->SetAnchoredPosition(p);
}

bool ScrollRect::CursorInParent(const PointerEventData& e, Vector2& out) const {
  Camera* cam = eventCamera();
  if (!cam || !content.alive() || !content->parent()) return false;
  return RectTransform::ScreenToLocal(*content->parent(), *cam, e.position, out);
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect view = ViewBounds(), c = ContentBounds();
  Vector2 out(0);
  for (int a = 0; a < 2; ++a) {
    float hidden = c.size()[a] - view.size()[a];
    if (hidden <= 0.001f) {
      out[a] = view.min()[a] > c.min()[a] + 0.001f ? 1.0f : 0.0f;
    } else {
      out[a] = (view.min()[a] - c.min()[a]) / hidden;
    }
  }
  return out;
}

void ScrollRect::SetAxisNormalized(int axis, float value) {
  if (!content.alive()) return;
  Rect view = ViewBounds(), c = ContentBounds();
  float hidden = c.size()[axis] - view.size()[axis];
  Vector2 off(0);
  off[axis] = (view.min()[axis] - value * hidden) - c.min()[axis];
  if (std::fabs(off[axis]) <= 0.01f) return;
  Vector2 p = content->anchoredPosition() + ViewToParent(off);
  Vector2 now = content->anchoredPosition();
  now[axis] = p[axis];
  content->SetAnchoredPosition(now);
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  SetAxisNormalized(0, value.x);
  SetAxisNormalized(1, value.y);
}

void ScrollRect::RememberState() {
  prevPosition_ = ContentPosition();
  prevView_ = ViewBounds();
  prevContent_ = ContentBounds();
}

void ScrollRect::OnEnable() { RememberState(); }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = Vector2(0);
}

void ScrollRect::Update() {
  if (!content.alive()) return;
  float dt = Engine::Current().unscaledDeltaTime();
  if (!horizontal) velocity.x = 0;
  if (!vertical) velocity.y = 0;
  if (!dragging_ && dt > 0) Settle(dt);
  if (dragging_ && inertia && dt > 0) {
    Vector2 now = (ContentPosition() - prevPosition_) / dt;
    velocity = glm::mix(velocity, now, std::min(1.0f, dt * 10));
  }
  if (ContentPosition() != prevPosition_ || ViewBounds() != prevView_ ||
      ContentBounds() != prevContent_) {
    RememberState();
    Vector2 n = normalizedPosition();
    auto handlers = onValueChanged;
    for (auto& f : handlers)
      if (f) f(n);
  }
}

void ScrollRect::Settle(float dt) {
  Vector2 offset = OffsetFor(Vector2(0));
  if (offset == Vector2(0) && velocity == Vector2(0)) return;
  Vector2 pos = ContentPosition();
  for (int a = 0; a < 2; ++a) {
    if (movementType == MovementType::Elastic && offset[a] != 0) {
      float v = velocity[a];
      pos[a] = SmoothDamp(pos[a], pos[a] + offset[a], v, elasticity, dt);
      velocity[a] = std::fabs(v) < 1 ? 0 : v;
    } else if (inertia) {
      velocity[a] *= std::pow(decelerationRate, dt);
      if (std::fabs(velocity[a]) < 1) velocity[a] = 0;
      pos[a] += velocity[a] * dt;
    } else {
      velocity[a] = 0;
    }
  }
  if (movementType == MovementType::Clamped) pos += OffsetFor(pos - ContentPosition());
  SetContentPosition(pos);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = Vector2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content.alive() || !CursorInParent(e, cursorStart_)) return;
  contentStart_ = ContentPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  Vector2 cursor;
  if (!dragging_ || !CursorInParent(e, cursor)) return;
  Vector2 pos = contentStart_ + (cursor - cursorStart_);
  Vector2 offset = OffsetFor(pos - ContentPosition());
  pos += offset;
  if (movementType == MovementType::Elastic) {
    Vector2 viewSize = glm::abs(ViewToParent(ViewBounds().size()));
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0) pos[a] -= RubberDelta(offset[a], viewSize[a]);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content.alive()) return;
  Vector2 d = e.scrollDelta;
  // A plain wheel scrolls whichever single axis there is; turning it away moves towards the
  // start (top or left).
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  } else if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vector2 pos = ContentPosition() + Vector2(d.x, -d.y) * scrollSensitivity;
  if (movementType == MovementType::Clamped) pos += OffsetFor(pos - ContentPosition());
  SetContentPosition(pos);
}

}  // namespace engine
