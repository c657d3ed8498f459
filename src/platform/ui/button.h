#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer_handlers.h"

namespace engine {

class Graphic;

// A press-and-release target. onClick runs on a click (press and release over the button with
// no drag in between; a drag that a parent ScrollRect takes over cancels it) while the button
// is interactable. The target graphic is tinted: disabledColor when not interactable (itself or
// through a CanvasGroup), pressedColor while pressed with the pointer over it, else normalColor.
// The tint multiplies the graphic's own colour (Graphic::tint).
class Button : public Cloneable<Button>,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
 public:
  std::vector<std::function<void()>> onClick;
  bool interactable = true;
  // Null: the Graphic on the button's own object. Instantiate does not remap this reference.
  Ref<Graphic> targetGraphic;
  Vector4 normalColor{1, 1, 1, 1};
  Vector4 pressedColor{0.78f, 0.78f, 0.78f, 1};
  Vector4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const;
  bool isPressed() const { return pressed_ && over_; }
  Graphic* graphic() const;
  // Runs onClick as a click would (if interactable and active).
  void Press();

  void OnEnable() override { ApplyTint(); }
  void OnDisable() override;
  void Update() override { ApplyTint(); }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void ApplyTint();
  bool pressed_ = false;
  bool over_ = false;
};

}  // namespace engine
