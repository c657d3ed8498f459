#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer_handlers.h"

namespace engine {

class RectTransform;

// A value between minValue and maxValue, set by pressing or dragging along the slider (the
// handle jumps to the pointer; dragging starts at once, without the threshold). The fill rect's
// anchors stretch from the start to the value and the handle's anchors sit at the value, along
// the direction; the pointer is measured in the handle's parent rect (else the fill's parent,
// else the slider's own). onValueChanged runs when the value really changes.
class Slider : public Cloneable<Slider>,
               public IPointerDownHandler,
               public IInitializePotentialDragHandler,
               public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<std::function<void(float)>> onValueChanged;

  // Clamped to the range (and rounded with wholeNumbers).
  float value() const { return Constrain(value_); }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  bool IsInteractable() const;

  void OnEnable() override { UpdateVisuals(); }
  void Update() override { UpdateVisuals(); }

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void FollowPointer(const PointerEventData& e);
  void UpdateVisuals();
  int axis() const;
  bool reversed() const;

  float value_ = 0.0f;
  float shown_ = -1.0f;  // normalized value the visuals were laid out for
};

}  // namespace engine
