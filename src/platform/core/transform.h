#pragma once

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace engine {

enum class Space { Self, World };

// Position, rotation and scale of a game object, relative to its parent. The local Euler angles
// (degrees, applied Z, then X, then Y) are the authoritative rotation: a turn about the node's
// own z axis adds exactly to the z angle, and angles stay in [0, 360).
class Transform : public Component {
 public:
  Transform() = default;
  Transform(const Transform& other);

  // Local state.
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  Vector3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(const Vector3& e);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  // World state (computed through the parents; cached).
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& e);
  Vector3 lossyScale() const;
  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;
  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;

  // Self: local = local x turn (about the node's own axes). World: turn applied in world axes.
  void Rotate(const Vector3& euler, Space space = Space::Self);
  // Self: moves along the node's own (turned) axes; scale is not applied.
  void Translate(const Vector3& v, Space space = Space::Self);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // keepWorld: the world position, rotation and (as far as it can) scale stay the same.
  void SetParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Direct child of that name (or a path "a/b"), or null.
  Transform* Find(const std::string& name) const;
  Transform* root();
  bool IsChildOf(const Transform* other) const;

  GameObject* gameObjectPtr() const { return owner(); }

  // Bumped on every change of this node or a parent; lets caches (colliders, renderers) see moves.
  uint64_t changeStamp() const;

  // Takes the place `original` has in its own parent (Instantiate): its local position; a
  // RectTransform its anchored position, so a copy laid out in a parent of another size sits as
  // the original does in its own.
  virtual void CopyPlacement(const Transform& original) {
    SetLocalPosition(original.localPosition());
  }

 protected:
  virtual void OnTransformChanged() {}
  // After SetParent: the parent before (may be null) and whether the world placement was kept.
  virtual void OnParentChanged(Transform* /*oldParent*/, bool /*keptWorld*/) {}

 private:
  friend class GameObject;
  friend class Engine;
  void MarkDirty();
  void RemoveChild(Transform* child);

  Vector3 localPosition_{0, 0, 0};
  Vector3 localEuler_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4 world_{1.0f};
  mutable bool dirty_ = true;
  mutable uint64_t stamp_ = 1;
};

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy())
    if (auto c = GetComponent<T>()) return c;
  for (Transform* child : transform_->children())
    if (auto c = child->gameObjectPtr()->GetComponentInChildren<T>(includeInactive)) return c;
  return Ref<T>();
}

}  // namespace engine
