#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Collider2D;

// What Physics2D::Raycast found; false when nothing was hit.
struct RaycastHit2D {
  Ref<Collider2D> collider;
  Vector2 point{0, 0};   // world point of the hit
  Vector2 normal{0, 0};  // surface normal there (against the ray when it starts inside)
  float distance = 0;    // from the ray's origin, world units

  explicit operator bool() const { return collider.alive(); }
};

}  // namespace engine
