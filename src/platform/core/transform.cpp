/*
 * Stores each node's placement relative to its parent and derives world values on demand. Local
 * setters end in MarkDirty, which flags the subtree and hands out new stamps; localToWorldMatrix
 * rebuilds a flagged matrix through the parents and keeps it. World setters convert their value
 * into the parent's space and go through the local ones. The rotation is held both as Euler angles
 * and as a quaternion, and code that changes one must rebuild the other.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <atomic>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// Shared by all nodes, so two changes never get the same stamp, even on different nodes.
std::atomic<uint64_t> g_stamp{1};
}

// Copies the local placement only: the copy has no parent or children and starts dirty with the
// initial stamp.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localEuler_(other.localEuler_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

// The stamp and the hook are renewed on each call, even for a node that is already dirty; only the
// descent into the children is skipped then.
void Transform::MarkDirty() {
  stamp_ = ++g_stamp;  // never the initial stamp 1
  const bool wasDirty = dirty_;
  dirty_ = true;
  // A dirty node's whole subtree is dirty already; caches read the matrix when they record a
  // stamp, so the children's older stamps still tell them to look again.
  if (!wasDirty)
    for (Transform* c : children_) c->MarkDirty();
  OnTransformChanged();
}

uint64_t Transform::changeStamp() const { return stamp_; }

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalEulerAngles(const Vector3& e) {
  // Keeps the stored angles in [0, 360): 370 becomes 10 and -90 becomes 270.
  localEuler_ = Vector3(NormalizeAngle(e.x), NormalizeAngle(e.y), NormalizeAngle(e.z));
  localRotation_ = EulerToQuaternion(localEuler_);
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  localEuler_ = QuaternionToEuler(localRotation_);
  // The quaternion is rebuilt from the angles just derived, so both forms describe the same
  // rotation and a later z turn starts from matching values.
  localRotation_ = EulerToQuaternion(localEuler_);
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Scale applies first, then rotation, then translation: with scale 2 and position (1,0,0), the
    // unturned local point (1,0,0) lands at (3,0,0).
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    // The recursion also cleans every dirty ancestor, so a clean node never sits below a dirty
    // one, which is what MarkDirty relies on when it stops early.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// The fourth column of the matrix holds the translation.
Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  // Composed from the quaternions rather than read from the matrix, so scale cannot distort it.
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so the local one is the parent's inverse times q, in
  // that order.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::eulerAngles() const {
  // A root answers with its stored angles, which spares them a conversion through a quaternion.
  return parent_ ? QuaternionToEuler(rotation()) : localEuler_;
}

void Transform::SetEulerAngles(const Vector3& e) {
  if (!parent_) {
    SetLocalEulerAngles(e);
  } else {
    SetRotation(EulerToQuaternion(e));
  }
}

Vector3 Transform::lossyScale() const {
  // Multiplied axis by axis, ignoring turns between the nodes: a parent of (2,1,1) and a child of
  // (3,1,1) give (6,1,1) even if the child is rotated.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // The w of 1 makes the translation count; TransformDirection leaves out both translation and
  // scale.
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }

void Transform::Rotate(const Vector3& euler, Space space) {
  if (space == Space::Self && euler.x == 0 && euler.y == 0) {
    // A turn about the own z axis composes exactly: qy*qx*qz(a)*qz(b) = qy*qx*qz(a+b).
    localEuler_.z = NormalizeAngle(localEuler_.z + euler.z);
    localRotation_ = EulerToQuaternion(localEuler_);
    MarkDirty();
    return;
  }
  Quaternion turn = EulerToQuaternion(euler);
  if (space == Space::Self) {
    // Multiplying on the right turns about the node's own axes; the world case below multiplies on
    // the left.
    SetLocalRotation(localRotation_ * turn);
  } else {
    SetRotation(turn * rotation());
  }
}

void Transform::Translate(const Vector3& v, Space space) {
  Vector3 worldMove = space == Space::Self ? rotation() * v : v;
  SetPosition(position() + worldMove);
}

void Transform::RemoveChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->IsChildOf(this))) return;  // no cycles
  // The world placement must be read before the links change, as it is computed through the
  // parent. The same goes for the scene, which is written back if the node becomes a root.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  Scene* oldScene = owner() ? owner()->scene() : nullptr;
  Transform* oldParent = parent_;
  if (parent_) parent_->RemoveChild(this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (!parent_ && owner()) owner()->scene_ = oldScene;
  if (keepWorld) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      Vector3 ps = parent_->lossyScale();
      // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3. An axis on
      // which the parent's scale is 0 gets 0 instead of a division by zero.
      localScale_ =
          Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                  ps.z != 0 ? worldScale.z / ps.z : 0);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
    } else {
      localPosition_ = worldPos;
      localScale_ = worldScale;
      localRotation_ = worldRot;
    }
    localEuler_ = QuaternionToEuler(localRotation_);
    localRotation_ = EulerToQuaternion(localEuler_);
  }
  dirty_ = false;  // force the subtree to be marked
  MarkDirty();
  // Called last, so an override sees the new parent and the final local placement.
  OnParentChanged(oldParent, keepWorld);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the index counts positions among the other siblings: moving A to
  // 1 in A, B, C gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  // Sibling order does not enter the matrices, so nothing is marked dirty and only the parent's
  // hook is told.
  parent_->OnTransformChanged();
}

// Far beyond a real child count; SetSiblingIndex clamps it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner() && c->owner()->name == head) {
      if (slash == std::string::npos) return c;
      // If the rest of the path is not found here, the search goes on with later siblings of the
      // same name.
      if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A node counts as its own child; a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace engine
