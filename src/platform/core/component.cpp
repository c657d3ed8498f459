/*
 * Links a component to its object and to the current engine's routine scheduler, and turns changes
 * of the enabled flag into paired hooks.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"

namespace engine {

// Only the enabled flag is taken over; owner, lifecycle flags and routines start at their
// defaults, so the copy goes through its own Awake and Start.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Ref<GameObject> Component::gameObject() const {
  return owner() ? RefTo(owner()) : Ref<GameObject>();
}
Transform* Component::transform() const { return owner() ? owner()->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string empty;
  return owner() ? owner()->name : empty;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is stored even when no hook may run yet. Below, enableDelivered_ changes before the
  // hook, so a nested SetEnabled cannot deliver the same hook twice.
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy() || !awoken_) return;
  if (on && !enableDelivered_) {
    enableDelivered_ = true;
    OnEnable();
  } else if (!on && enableDelivered_) {
    enableDelivered_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return Engine::Current().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (handle.state()) Engine::Current().routines().Stop(handle.state());
}

void Component::StopAllRoutines() { Engine::Current().routines().StopRoutinesOf(this); }

}  // namespace engine
