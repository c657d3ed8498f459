/*
 * Turns pointer events into a tint and click callbacks. The pointer handlers keep two flags and
 * retint at once, and the per-frame update retints too, so a changed group or colour shows without
 * an event. Clicks and direct calls both pass through Press, which checks the state first.
 */
#include "platform/ui/button.h"

#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && CanvasGroup::InteractableAt(transform());
}

Graphic* Button::graphic() const {
  if (targetGraphic.alive()) return targetGraphic.get();
  auto own = GetComponent<Graphic>();
  return own.alive() ? own.get() : nullptr;
}

void Button::ApplyTint() {
  Graphic* g = graphic();
  if (!g) return;
  if (!IsInteractable()) {
    g->tint = disabledColor;
  } else {
    g->tint = isPressed() ? pressedColor : normalColor;
  }
}

void Button::OnDisable() {
  // A disabled button receives no up or exit event, so flags left set would show it pressed when
  // enabled again.
  pressed_ = over_ = false;
  if (Graphic* g = graphic()) g->tint = normalColor;
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  auto handlers = onClick;  // a handler may change the list
  for (auto& f : handlers)
    if (f) f();
}

void Button::OnPointerDown(PointerEventData&) {
  pressed_ = true;
  over_ = true;
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerEnter(PointerEventData&) {
  over_ = true;
  ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
  over_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine
