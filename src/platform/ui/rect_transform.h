#pragma once

#include <string>

#include "platform/core/transform.h"
#include "platform/ui/rect.h"

namespace engine {

class Camera;

// A transform with a rectangle, laid out inside the parent RectTransform's rectangle.
//
// The anchors (fractions of the parent's rect) give the anchor area; the rect's size is the
// anchor area's size plus sizeDelta; anchoredPosition is the pivot's offset from the anchor
// reference point (the point of the anchor area at the pivot's fractions). localPosition's x and
// y follow from these and are what is stored: a direct SetLocalPosition moves the anchored
// position with it, and z is left alone by the layout. When this rect's size changes, child
// RectTransforms keep their anchored positions and stretch with their anchors; plain
// Transform children (3D meshes) keep their local positions.
//
// SetParent(p, false) keeps the anchored position in the new parent; SetParent(p, true) keeps the
// world position. Without a RectTransform parent the parent rect is an empty rect at the
// parent's origin, so anchoredPosition is localPosition's x and y.
class RectTransform : public Cloneable<RectTransform, Transform> {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const;
  // Lower-left and upper-right corners relative to the anchors' corners.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  // Changing anchors or pivot keeps anchoredPosition and sizeDelta, so the rect may move.
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Makes the rect `size` long on that axis, whatever the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Shorthand: anchors, pivot, anchored position and size in one go.
  void Place(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
             Vector2 sizeDelta);

  // The rect in local space: (0, 0) is the pivot.
  Rect rect() const;
  // Corners in local / world space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 out[4]) const;
  void GetWorldCorners(Vector3 out[4]) const;

  // Where the camera's ray through a screen point meets the z = 0 plane of `t`, in t's local
  // space. False when the ray runs parallel to that plane.
  static bool ScreenToLocal(const Transform& t, const Camera& camera, Vector2 screen,
                            Vector2& local);

  void CopyPlacement(const Transform& original) override;

 protected:
  void OnParentChanged(Transform* oldParent, bool keptWorld) override;

 private:
  static Rect RectOf(const Transform* t);
  Rect RectIn(const Rect& parentRect) const;
  Vector2 ReferenceIn(const Rect& parentRect) const;
  void PlaceIn(const Rect& parentRect, Vector2 anchoredPosition);
  // Children re-lay out after this rect changed from `oldRect`.
  void RelayoutChildren(const Rect& oldRect);
  void ParentRectChanged(const Rect& oldParentRect);
  template <class Edit>
  void ChangeLayout(Edit edit);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
};

// A new UI object (its transform a RectTransform) under `parent`, in the parent's scene, at the
// default layout: centred 100 x 100.
Ref<GameObject> CreateUIObject(const std::string& name, Transform* parent);

}  // namespace engine
