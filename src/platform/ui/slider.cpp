/*
 * Turns pointer positions into a value and the value into anchors. A press or drag goes through
 * FollowPointer and SetNormalizedValue to Set, which stores the constrained value, lays out the
 * rects and then calls the handlers. UpdateVisuals also runs from Update, so a changed minValue or
 * maxValue shows without a setter call.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace engine {

int Slider::axis() const {
  return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
  return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

float Slider::Constrain(float v) const {
  // The limits may be given in either order, but std::clamp needs them sorted.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // Avoids dividing by zero. A range from 10 down to 0 works too: 7.5 gives -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) {
  float before = value();
  value_ = Constrain(v);
  UpdateVisuals();
  if (!notify || value_ == before) return;
  // The loop runs over a copy, so a handler may add or remove handlers meanwhile.
  auto handlers = onValueChanged;
  for (auto& f : handlers)
    if (f) f(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

bool Slider::IsInteractable() const {
  return interactable && CanvasGroup::InteractableAt(transform());
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  // shown_ starts at -1, outside 0..1, so the first call always lays out the rects.
  if (n == shown_) return;
  shown_ = n;
  int a = axis();
  if (fillRect.alive()) {
    Vector2 lo(0), hi(1);
    if (reversed()) {
      // At n = 0.25 a reversed fill spans 0.75 to 1.
      lo[a] = 1 - n;
    } else {
      hi[a] = n;
    }
    fillRect->SetAnchors(lo, hi);
  }
  if (handleRect.alive()) {
    Vector2 lo(0), hi(1);
    lo[a] = hi[a] = reversed() ? 1 - n : n;
    handleRect->SetAnchors(lo, hi);
  }
}

void Slider::FollowPointer(const PointerEventData& e) {
  RectTransform* area = nullptr;
  if (handleRect.alive()) area = dynamic_cast<RectTransform*>(handleRect->parent());
  if (!area && fillRect.alive()) area = dynamic_cast<RectTransform*>(fillRect->parent());
  if (!area) area = dynamic_cast<RectTransform*>(transform());
  Canvas* canvas = Canvas::Of(transform());
  Camera* cam = canvas ? canvas->rootCanvas()->camera() : nullptr;
  Vector2 local;
  if (!area || !cam || !RectTransform::ScreenToLocal(*area, *cam, e.position, local)) return;
  Rect r = area->rect();
  int a = axis();
  if (r.size()[a] <= 0) return;
  // In a rect from -100 to 100 a pointer at 50 gives 0.75, which becomes 0.25 when reversed.
  float n = std::clamp((local[a] - r.min()[a]) / r.size()[a], 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (IsInteractable()) FollowPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) FollowPointer(e);
}

}  // namespace engine
