#pragma once

#include <limits>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/raycast_hit_2d.h"

namespace engine {

class Engine;

// 2D collider queries and press routing, on a Box2D world of static bodies owned by one Engine.
//
// Timing, as in the usual engines: colliders follow their transforms (and their offset, size
// and the object's layer) at each fixed step, so a query sees positions as of the last fixed
// step: a piece moved this frame is still found where it was until the next step (0.02 s of game
// time; none run while timeScale is 0). Call SyncTransforms to catch up at once. Idle colliders
// cost a few comparisons per step.
//
// Queries use the Engine that is current; with Physics2D not installed there they find nothing
// (reported once, "[physics.not-installed]"). Shapes are exact: touching edges count as
// overlapping. "Topmost" means nearest to the camera: smallest world z of the collider's object,
// then the object created later.
//
// Press routing (the Engine's Presses phase): when touch 0 begins, the topmost collider under it on
// any layer but "Ignore Raycast" (2) and "UI" (5) gets its object OnMouseDown on every active,
// enabled component. When touch 0 ends, the same object, if still alive, gets OnMouseUp the same
// way, even if its collider was disabled or the pointer left it. Needs Camera::main().
class Physics2D {
 public:
  static constexpr int kAllLayers = ~0;
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);

  // Adds the engine's world as its module (the FixedStep and Presses phases); colliders that
  // already exist are picked up. Installing twice does nothing. The world goes with the Engine,
  // or with Uninstall.
  static void Install(Engine& engine);
  // Drops the world.
  static void Uninstall(Engine& engine);
  static bool IsInstalled(const Engine& engine);

  // Brings every collider up to date now instead of at the next fixed step.
  static void SyncTransforms();

  // Colliders overlapping a box turned by angleDegrees about its centre, in creation order.
  static std::vector<Ref<Collider2D>> OverlapBoxAll(Vector2 centre, Vector2 size,
                                                    float angleDegrees,
                                                    int layerMask = kDefaultRaycastLayers);
  // The topmost collider containing the point, or none.
  static Ref<Collider2D> OverlapPoint(Vector2 point, int layerMask = kDefaultRaycastLayers);
  // The first collider along the ray. A ray starting inside colliders hits the topmost of them at
  // distance 0; a zero direction (or distance) is that point test alone.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                              float distance = std::numeric_limits<float>::infinity(),
                              int layerMask = kDefaultRaycastLayers);

  // The object holding the current press (touch 0), or none.
  static Ref<GameObject> pressedObject();
};

}  // namespace engine
