#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/raycast_hit_2d.h"

namespace engine {

class Engine;

// Internal to the physics module: the Box2D world behind Physics2D for one Engine, and the
// Engine's module that syncs it at each fixed step and routes presses. Bodies are static and
// never simulated; the world is stepped only to let Box2D's broad phase forget moves. Colliders
// are kept as raw pointers: they leave in OnDestroy (or their destructor), and the world clears
// their back pointer when it goes first.
class PhysicsWorld2D : public EngineModule {
 public:
  explicit PhysicsWorld2D(Engine& engine);
  ~PhysicsWorld2D() override;

  // The world installed into that engine, or null.
  static PhysicsWorld2D* Of(const Engine& engine);

  uint32_t phases() const override { return Bit(FramePhase::FixedStep) | Bit(FramePhase::Presses); }
  void Run(FramePhase phase) override;

  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  // Brings one collider up to date now (it was just enabled, or is being disabled: leaving).
  void Refresh(Collider2D* c, bool leaving = false);
  // The fixed-step sync: only colliders whose transform, shape, layer or activity changed.
  void SyncAll();
  void RoutePress();
  // Drops every body and forgets the colliders; the world answers nothing afterwards.
  void Close();

  std::vector<Ref<Collider2D>> OverlapBox(Vector2 centre, Vector2 size, float angleDegrees,
                                          int mask);
  Collider2D* TopmostAt(Vector2 point, int mask);
  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int mask);
  Bounds2D BoundsOf(const Collider2D* c) const;
  bool Contains(const Collider2D* c, Vector2 point) const;
  Ref<GameObject> pressed() const { return pressed_; }

 private:
  struct Slot {
    Collider2D* collider = nullptr;
    b2Body* body = nullptr;  // null while taking no part or without area
    bool live = false;       // taking part (enabled, active) as of the last sync
    uint64_t stamp = 0;
    Collider2D::LocalBox box;
    int layer = 0;
    float z = 0;                // world z of the object, for "topmost"
    Vector2 halfExtents{0, 0};  // of the current fixture
  };

  void Sync(Slot& s, bool force, bool leaving = false);
  void DropBody(Slot& s);
  // Whether the fixture's collider takes part and its layer is in the mask.
  Collider2D* Accept(b2Fixture* f, int mask) const;
  // True when a lies above b.
  bool Above(const Collider2D* a, const Collider2D* b) const;
  const Slot* SlotOf(const Collider2D* c) const;

  Engine* engine_;
  b2World world_;
  std::vector<Slot> slots_;
  std::vector<int> freeSlots_;
  bool pendingFlush_ = false;
  bool closed_ = false;
  bool warnedNoCamera_ = false;
  Ref<GameObject> pressed_;
};

}  // namespace engine
