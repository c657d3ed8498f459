#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/bounds_2d.h"

namespace engine {

class PhysicsWorld2D;

// Base of the 2D colliders. A collider takes part in queries and presses only while it is enabled
// and its object is active in the hierarchy. Its shape lives in the Physics2D world of the Engine
// it belongs to; colliders created before Physics2D::Install are picked up by Install.
//
// Timing: the shape follows the transform, offset, size and layer at each fixed step (see
// physics_2d.h), so bounds() and OverlapPoint() answer as of the last step. Enabling, disabling,
// (de)activating or destroying the collider takes effect at once.
class Collider2D : public Component {
 public:
  // Centre of the shape, in the object's local units.
  Vector2 offset{0, 0};

  Collider2D() = default;
  Collider2D(const Collider2D& other);
  ~Collider2D() override;

  // World box around the shape; empty (zero size at the origin) while the collider takes no
  // part or has no area (a zero size or scale).
  Bounds2D bounds() const;
  // Whether the world point lies in the shape (edges count).
  bool OverlapPoint(Vector2 point) const;

  // Final: the world's bookkeeping hangs on them.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  struct LocalBox {
    Vector2 centre{0, 0};
    Vector2 size{0, 0};
    bool operator==(const LocalBox&) const = default;
  };
  // The shape as a box in the object's local units.
  virtual LocalBox localBox() const = 0;

 private:
  friend class PhysicsWorld2D;
  PhysicsWorld2D* world_ = nullptr;
  int slot_ = -1;
};

}  // namespace engine
