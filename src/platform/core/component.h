#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class GameObject;
class Transform;

// A behaviour attached to a game object. Hooks run in the order the frame loop gives
// (engine.h): Awake at creation (or first activation), OnEnable, Start before the first
// Update, Update every frame, OnDisable, OnDestroy at the end of the frame of Destroy.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  ~Component() override;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Press and release on this object's 2D collider (touch 0 / the mouse).
  virtual void OnMouseDown() {}
  virtual void OnMouseUp() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Copies for Instantiate (Cloneable gives one). A component without a copy is left out of the
  // clone, reported once per type ("[engine.instantiate-uncopied]").
  virtual std::shared_ptr<Component> CloneComponent() const { return nullptr; }

  Ref<GameObject> gameObject() const;
  // The object this is attached to; null once that object is gone from memory.
  GameObject* owner() const { return ownerWeak_.expired() ? nullptr : owner_; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, awake, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  Ref<T> GetComponent() const;

  // Runs the routine's first step at once; the frame loop resumes it afterwards.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;
  GameObject* owner_ = nullptr;
  std::weak_ptr<GameObject> ownerWeak_;
  // Keeps a destroyed object's fields readable while someone still holds this component.
  // Transforms hold none, or every object would keep itself alive.
  std::shared_ptr<GameObject> ownerKeep_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;
  std::vector<std::weak_ptr<RoutineState>> routines_;
};

// Gives a component a copy for Instantiate through its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  std::shared_ptr<Component> CloneComponent() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine

#include "platform/core/game_object.h"
