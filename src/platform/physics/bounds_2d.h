#pragma once

#include "platform/core/math.h"

namespace engine {

// An axis-aligned box in world units. The default one is empty: zero size at the origin.
struct Bounds2D {
  Vector2 min{0, 0};
  Vector2 max{0, 0};

  Vector2 center() const { return (min + max) * 0.5f; }
  Vector2 size() const { return max - min; }
  Vector2 extents() const { return (max - min) * 0.5f; }
  // Edges count as inside.
  bool Contains(Vector2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool Intersects(const Bounds2D& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

}  // namespace engine
