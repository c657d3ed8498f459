#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect.h"

namespace engine {

class Camera;
class RectTransform;

// Drags a content rect around inside a viewport rect. Dragging moves content's
// anchoredPosition by the pointer's movement since the drag started (in the content's parent
// space, i.e. canvas units at the usual scale); the threshold's first pixels are not counted.
// Bounds: Clamped keeps the content covering the viewport (a content smaller than the viewport
// stays put, aligned by its pivot); Elastic lets it overshoot with resistance and springs back
// over `elasticity` seconds; Unrestricted never corrects. After a drag the content keeps its
// velocity (canvas units per second) when `inertia` is on, slowing by decelerationRate per
// second. Motion runs in Update on unscaled time. onValueChanged gets normalizedPosition in the
// Update of a frame where the content, its size or the viewport changed.
//
// Content is expected to be a child of the viewport (or at least not turned against it). Other
// objects under the content (3D pieces) move with it. Instantiate does not remap the
// content/viewport references.
class ScrollRect : public Cloneable<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's own rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;  // canvas units per wheel step
  Vector2 velocity{0, 0};
  std::vector<std::function<void(Vector2)>> onValueChanged;

  // 0..1 per axis: 0 shows the content's left / bottom end, 1 its right / top end.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetAxisNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetAxisNormalized(1, v); }
  void StopMovement() { velocity = Vector2(0); }
  bool isDragging() const { return dragging_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 protected:
  // The motion of a frame without a drag: inertia and the elastic return. A subclass that moves
  // the content its own way after a release (PagedScrollView's snap) replaces it.
  virtual void Settle(float dt);
  RectTransform* viewRect() const;
  Vector2 ContentPosition() const;
  void SetContentPosition(Vector2 p);

 private:
  Camera* eventCamera() const;
  // Both in the viewport's local space; content smaller than the view grows to it by its pivot.
  Rect ViewBounds() const;
  Rect ContentBounds() const;
  Vector2 ParentToView(Vector2 v) const;
  Vector2 ViewToParent(Vector2 v) const;
  // Correction (content parent space) that brings content moved by `delta` back in bounds.
  Vector2 OffsetFor(Vector2 delta) const;
  bool CursorInParent(const PointerEventData& e, Vector2& out) const;
  void SetAxisNormalized(int axis, float value);
  void RememberState();

  bool dragging_ = false;
  Vector2 cursorStart_{0, 0}, contentStart_{0, 0};
  Vector2 prevPosition_{0, 0};
  Rect prevView_, prevContent_;
};

}  // namespace engine
