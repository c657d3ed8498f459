/*
 * Forwards the static physics calls to the world module of an engine. Queries go through
 * CurrentWorld, and a null world there becomes an empty result. Install creates the world and
 * brings in the colliders that already exist; Uninstall closes the world before removing it.
 */
#include "platform/physics/physics_2d.h"

#include <memory>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world_2d.h"

namespace engine {

namespace {
// Without a current engine the result is null and nothing is logged; an engine that lacks a world
// is reported once.
PhysicsWorld2D* CurrentWorld() {
  if (!Engine::HasCurrent()) return nullptr;
  PhysicsWorld2D* w = PhysicsWorld2D::Of(Engine::Current());
  if (!w)
    Debug::LogErrorOnce("[physics.not-installed]",
                        "[physics.not-installed] a physics query ran on an Engine without "
                        "Physics2D::Install; it finds nothing");
  return w;
}
}  // namespace

void Physics2D::Install(Engine& engine) {
  if (PhysicsWorld2D::Of(engine)) return;
  // The engine owns the world as its module, so it goes when the Engine does.
  PhysicsWorld2D* world = &engine.AddModule<PhysicsWorld2D>(engine);
  // These colliders had no world to join when they were enabled. Inactive ones are registered too,
  // but Refresh gives a body only to those that take part and have an area.
  for (const auto& go : engine.objects())
    for (const auto& c : go->components())
      if (auto* collider = dynamic_cast<Collider2D*>(c.get()); collider && !c->IsDestroyed()) {
        world->Register(collider);
        world->Refresh(collider);
      }
}

void Physics2D::Uninstall(Engine& engine) {
  PhysicsWorld2D* w = PhysicsWorld2D::Of(engine);
  if (!w) return;
  w->Close();  // inert now, even while its frame still runs
  engine.RemoveModule<PhysicsWorld2D>();
}

bool Physics2D::IsInstalled(const Engine& engine) { return PhysicsWorld2D::Of(engine) != nullptr; }

void Physics2D::SyncTransforms() {
  if (PhysicsWorld2D* w = CurrentWorld()) w->SyncAll();
}

std::vector<Ref<Collider2D>> Physics2D::OverlapBoxAll(Vector2 centre, Vector2 size,
                                                      float angleDegrees, int layerMask) {
  PhysicsWorld2D* w = CurrentWorld();
  return w ? w->OverlapBox(centre, size, angleDegrees, layerMask) : std::vector<Ref<Collider2D>>{};
}

Ref<Collider2D> Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  PhysicsWorld2D* w = CurrentWorld();
  Collider2D* c = w ? w->TopmostAt(point, layerMask) : nullptr;
  return c ? RefTo(c) : Ref<Collider2D>();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  PhysicsWorld2D* w = CurrentWorld();
  return w ? w->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

// Looks the world up directly instead of through CurrentWorld, so asking on an engine without
// physics logs no error.
Ref<GameObject> Physics2D::pressedObject() {
  if (!Engine::HasCurrent()) return Ref<GameObject>();
  PhysicsWorld2D* w = PhysicsWorld2D::Of(Engine::Current());
  return w ? w->pressed() : Ref<GameObject>();
}

}  // namespace engine
