#pragma once

#include "platform/core/component.h"
#include "platform/physics/collider_2d.h"

namespace engine {

// A box in the object's local units (size and Collider2D::offset). In the world it measures
// size x |lossyScale| and is turned by the z turn of the object's world rotation as the camera
// sees it; a mirrored object (negative scale, or half a turn about y) covers the same world area
// as it would unmirrored. A tilt about x or y does not shorten the box.
class BoxCollider2D : public Cloneable<BoxCollider2D, Collider2D> {
 public:
  Vector2 size{1, 1};

 protected:
  LocalBox localBox() const override { return {offset, size}; }
};

}  // namespace engine
