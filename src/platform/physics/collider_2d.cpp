#include "platform/physics/collider_2d.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world_2d.h"

namespace engine {

// A copy belongs to no world until it is enabled.
Collider2D::Collider2D(const Collider2D& other) : Component(other), offset(other.offset) {}

Collider2D::~Collider2D() {
  if (world_) world_->Unregister(this);
}

void Collider2D::OnEnable() {
  if (!world_ && Engine::HasCurrent())
    if (PhysicsWorld2D* w = PhysicsWorld2D::Of(Engine::Current())) w->Register(this);
  if (world_) world_->Refresh(this);
}

void Collider2D::OnDisable() {
  // Also reached on the way to destruction, while the object still counts as active.
  if (world_) world_->Refresh(this, /*leaving=*/true);
}

void Collider2D::OnDestroy() {
  if (world_) world_->Unregister(this);
}

Bounds2D Collider2D::bounds() const { return world_ ? world_->BoundsOf(this) : Bounds2D{}; }

bool Collider2D::OverlapPoint(Vector2 point) const {
  return world_ && world_->Contains(this, point);
}

}  // namespace engine
