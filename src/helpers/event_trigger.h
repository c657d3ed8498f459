#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/ui/pointer_handlers.h"

// Binds a UI object's pointer events to handlers chosen in the scene wiring.
class EventTrigger : public engine::Cloneable<EventTrigger>,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IScrollHandler {
 public:
  std::function<void()> onEnter, onExit, onDown, onUp;
  // Runs before the wheel reaches components added after this one on the same object.
  std::function<void()> onScroll;
  // The pointer (finger id; the mouse is 0) of the event being handed over.
  int pointerId = 0;

  void OnPointerEnter(engine::PointerEventData& e) override {
    pointerId = e.pointerId;
    if (onEnter) onEnter();
  }
  void OnPointerExit(engine::PointerEventData& e) override {
    pointerId = e.pointerId;
    if (onExit) onExit();
  }
  void OnPointerDown(engine::PointerEventData& e) override {
    pointerId = e.pointerId;
    if (onDown) onDown();
  }
  void OnPointerUp(engine::PointerEventData& e) override {
    pointerId = e.pointerId;
    if (onUp) onUp();
  }
  void OnScroll(engine::PointerEventData&) override {
    if (onScroll) onScroll();
  }
};
