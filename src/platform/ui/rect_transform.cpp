#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/render/camera.h"

namespace engine {

Rect RectTransform::RectOf(const Transform* t) {
  auto* rt = dynamic_cast<const RectTransform*>(t);
  return rt ? rt->rect() : Rect();
}

Vector2 RectTransform::ReferenceIn(const Rect& parentRect) const {
  Vector2 anchorAtPivot = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parentRect.min() + parentRect.size() * anchorAtPivot;
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
  Vector2 size = parentRect.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Rect RectTransform::rect() const { return RectIn(RectOf(parent())); }

Vector2 RectTransform::anchoredPosition() const {
  return Vector2(localPosition()) - ReferenceIn(RectOf(parent()));
}

void RectTransform::PlaceIn(const Rect& parentRect, Vector2 anchored) {
  Vector2 p = ReferenceIn(parentRect) + anchored;
  Vector3 local = localPosition();
  if (local.x != p.x || local.y != p.y) SetLocalPosition(Vector3(p, local.z));
}

void RectTransform::RelayoutChildren(const Rect& oldRect) {
  if (rect() == oldRect) return;
  for (Transform* child : children())
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->ParentRectChanged(oldRect);
}

void RectTransform::ParentRectChanged(const Rect& oldParentRect) {
  Vector2 anchored = Vector2(localPosition()) - ReferenceIn(oldParentRect);
  Rect old = RectIn(oldParentRect);
  PlaceIn(RectOf(parent()), anchored);
  RelayoutChildren(old);
}

template <class Edit>
void RectTransform::ChangeLayout(Edit edit) {
  Rect parentRect = RectOf(parent());
  Vector2 anchored = Vector2(localPosition()) - ReferenceIn(parentRect);
  Rect old = RectIn(parentRect);
  edit(anchored);
  PlaceIn(parentRect, anchored);
  RelayoutChildren(old);
}

void RectTransform::SetAnchorMin(Vector2 v) {
  ChangeLayout([&](Vector2&) { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
  ChangeLayout([&](Vector2&) { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  ChangeLayout([&](Vector2&) {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::SetPivot(Vector2 v) {
  ChangeLayout([&](Vector2&) { pivot_ = v; });
}
void RectTransform::SetAnchoredPosition(Vector2 v) { PlaceIn(RectOf(parent()), v); }

void RectTransform::CopyPlacement(const Transform& original) {
  const auto* rt = dynamic_cast<const RectTransform*>(&original);
  if (!rt) {
    Transform::CopyPlacement(original);
    return;
  }
  const float z = original.localPosition().z;
  PlaceIn(RectOf(parent()), rt->anchoredPosition());
  if (localPosition().z != z) SetLocalPosition(Vector3(Vector2(localPosition()), z));
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == sizeDelta_) return;
  ChangeLayout([&](Vector2&) { sizeDelta_ = v; });
}

void RectTransform::Place(Vector2 aMin, Vector2 aMax, Vector2 p, Vector2 anchored, Vector2 size) {
  ChangeLayout([&](Vector2& a) {
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = p;
    sizeDelta_ = size;
    a = anchored;
  });
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + sizeDelta_ * (Vector2(1) - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  // Keep the upper-right offset: the lower-left corner moves alone.
  Vector2 keepMax = offsetMax();
  ChangeLayout([&](Vector2& a) {
    sizeDelta_ = keepMax - v;
    a = v + sizeDelta_ * pivot_;
  });
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 keepMin = offsetMin();
  ChangeLayout([&](Vector2& a) {
    sizeDelta_ = v - keepMin;
    a = keepMin + sizeDelta_ * pivot_;
  });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Rect parentRect = RectOf(parent());
  Vector2 d = sizeDelta_;
  d[i] = size - parentRect.size()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(d);
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
  Rect r = rect();
  out[0] = Vector3(r.x, r.y, 0);
  out[1] = Vector3(r.x, r.yMax(), 0);
  out[2] = Vector3(r.xMax(), r.yMax(), 0);
  out[3] = Vector3(r.xMax(), r.y, 0);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  GetLocalCorners(out);
  for (int i = 0; i < 4; ++i) out[i] = TransformPoint(out[i]);
}

void RectTransform::OnParentChanged(Transform* oldParent, bool keptWorld) {
  Rect oldParentRect = RectOf(oldParent);
  Rect old = RectIn(oldParentRect);
  if (!keptWorld) PlaceIn(RectOf(parent()), Vector2(localPosition()) - ReferenceIn(oldParentRect));
  RelayoutChildren(old);
}

bool RectTransform::ScreenToLocal(const Transform& t, const Camera& camera, Vector2 screen,
                                  Vector2& local) {
  Vector3 origin = camera.ScreenToWorldPoint(Vector3(screen, 0));
  Vector3 dir = camera.transform()->forward();
  Matrix4 toLocal = t.worldToLocalMatrix();
  Vector3 o(toLocal * Vector4(origin, 1));
  Vector3 d(toLocal * Vector4(dir, 0));
  if (std::fabs(d.z) < 1e-9f) return false;
  float s = -o.z / d.z;
  local = Vector2(o + d * s);
  return true;
}

Ref<GameObject> CreateUIObject(const std::string& name, Transform* parent) {
  Scene* scene = parent && parent->owner() ? parent->owner()->scene() : nullptr;
  Ref<GameObject> go = GameObject::CreateWith<RectTransform>(name, scene);
  if (parent) go->transform()->SetParent(parent, false);
  return go;
}

}  // namespace engine
