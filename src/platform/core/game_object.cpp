/*
 * Creates, looks up, copies and switches scene objects, and hands destruction to the Engine's
 * queue. A new object is registered with the Engine first and then given its transform; later
 * components enter through Attach, which wakes them at once if the object is active. Otherwise
 * they wait for SetActive, whose change PropagateActivation carries down the subtree. Both paths
 * share awoken_ and enableDelivered_, the record of which hooks a component has had. Instantiate
 * uses the same two steps, but holds activation back until the whole copy is built.
 */
#include "platform/core/game_object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/debug.h"
#include "platform/core/engine.h"

namespace engine {

GameObject::GameObject() : name("GameObject") {}
GameObject::~GameObject() = default;

Ref<GameObject> GameObject::Create(const std::string& name, Scene* scene) {
  return CreateWithTransform(name, scene, std::make_shared<Transform>());
}

Ref<GameObject> GameObject::CreateWithTransform(const std::string& name, Scene* scene,
                                                std::shared_ptr<Transform> transform) {
  Engine& e = Engine::Current();
  // The object must be held by a shared_ptr before Attach runs, because Attach calls
  // shared_from_this. Plain new is used since make_shared cannot reach the private constructor.
  std::shared_ptr<GameObject> go(new GameObject());
  go->name = name;
  go->scene_ = scene ? scene : e.activeScene();
  go->transform_ = std::move(transform);
  e.AddObject(go);
  go->Attach(go->transform_);
  return Ref<GameObject>(go);
}

Ref<GameObject> GameObject::Find(const std::string& name) {
  for (const auto& go : Engine::Current().objects())
    if (!go->destroyed_ && go->name == name && go->activeInHierarchy()) return Ref<GameObject>(go);
  return Ref<GameObject>();
}

Ref<Transform> GameObject::transformRef() const { return Ref<Transform>(transform_); }

void GameObject::Attach(std::shared_ptr<Component> c) {
  c->owner_ = this;
  c->ownerWeak_ = std::static_pointer_cast<GameObject>(shared_from_this());
  components_.push_back(c);
  // The transform stops here: it is not passed to Engine::AddComponent and gets no Awake or
  // OnEnable from this method.
  if (c.get() == transform_.get()) return;
  c->ownerKeep_ = std::static_pointer_cast<GameObject>(shared_from_this());
  Engine::Current().AddComponent(c);
  if (activeInHierarchy()) {
    // Set before the call, so that a SetActive made inside Awake does not deliver Awake a second
    // time.
    c->awoken_ = true;
    c->Awake();
    // Awake may have disabled or destroyed the component or deactivated the object, so all three
    // are checked again.
    if (c->enabled_ && !c->destroyed_ && activeInHierarchy()) {
      c->enableDelivered_ = true;
      c->OnEnable();
    }
  }
}

void GameObject::Detach(Component* c) {
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [c](const auto& p) { return p.get() == c; }),
                    components_.end());
}

bool GameObject::activeInHierarchy() const {
  if (destroyed_) return false;
  // Starts at the object's own transform, so one inactive flag anywhere from here up to the root
  // is enough for false.
  for (const Transform* t = transform_.get(); t; t = t->parent())
    if (!t->owner()->activeSelf_) return false;
  return true;
}

Scene* GameObject::scene() const {
  // scene_ is read from the root alone; the value stored in a child may be out of date once its
  // root has moved to another scene.
  const Transform* t = transform_.get();
  while (t->parent()) t = t->parent();
  return t->owner()->scene_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // The state in the hierarchy is taken before and after the flag changes. Under an inactive
  // parent both are false, so the flag is stored and no hook runs.
  bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) PropagateActivation(nowActive);
}

void GameObject::PropagateActivation(bool nowActive, bool isRoot) {
  if (destroyed_) return;
  if (!isRoot && !activeSelf_) return;  // an inactive child was not active before either
  // Copy: hooks may add components.
  auto comps = components_;
  for (auto& c : comps) {
    if (c.get() == transform_.get() || c->destroyed_) continue;
    if (nowActive) {
      // A component attached while the object was inactive gets its Awake here, on the first
      // activation.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      if (c->enabled_ && !c->enableDelivered_ && activeInHierarchy()) {
        c->enableDelivered_ = true;
        c->OnEnable();
      }
    } else {
      // OnDisable goes just to components that were told OnEnable; one that was disabled all along
      // hears nothing.
      if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->OnDisable();
      }
      // Deactivation stops the object's routines.
      c->StopAllRoutines();
    }
  }
  // The object's own components come before its children. The list is copied because a hook may
  // reparent a child during the walk.
  auto children = transform_->children();
  for (Transform* child : children) child->owner()->PropagateActivation(nowActive, false);
}

namespace {
std::string TypeName(const Component& c) {
  const char* raw = typeid(c).name();
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? readable.get() : raw;
}

// Once per type: a template copied a hundred times is one line.
void ReportUncopied(const Component& c, const GameObject& from) {
  const std::string type = TypeName(c);
  Debug::LogWarningOnce("[engine.instantiate-uncopied] " + type,
                        "[engine.instantiate-uncopied] " + type + " on \"" + from.name +
                            "\" has no copy (derive it from Cloneable<T>); copies of the "
                            "object go without it");
}
}  // namespace

Ref<GameObject> Instantiate(const Ref<GameObject>& original) {
  if (!original.alive()) return Ref<GameObject>();
  // A std::function rather than a plain lambda, so that the body can call itself for the children.
  std::function<Ref<GameObject>(GameObject*, Transform*)> clone = [&](GameObject* src,
                                                                      Transform* parent) {
    // A transform subclass with a copy (RectTransform) stays that subclass in the clone.
    auto transformCopy = std::dynamic_pointer_cast<Transform>(src->transform()->CloneComponent());
    // Reached when the source transform has no copy; the clone then gets a plain Transform.
    if (!transformCopy) transformCopy = std::make_shared<Transform>();
    Ref<GameObject> go =
        GameObject::CreateWithTransform(src->name, src->scene(), std::move(transformCopy));
    go->layer = src->layer;
    go->tag = src->tag;
    // Deactivate while filling in so Awake sees every copied component, as with a real copy.
    go->activeSelf_ = false;
    Transform* t = go->transform();
    t->SetParent(parent, false);
    t->CopyPlacement(*src->transform());
    t->SetLocalEulerAngles(src->transform()->localEulerAngles());
    t->SetLocalScale(src->transform()->localScale());
    // With activeSelf_ false, Attach registers each copy but delivers no hooks.
    for (const auto& c : src->components()) {
      if (c.get() == src->transform()) continue;
      if (auto copy = c->CloneComponent())
        go->Attach(copy);
      else
        ReportUncopied(*c, *src);
    }
    // Children are finished while this object is still inactive. A child's activeInHierarchy is
    // therefore false below, and its hooks wait for the topmost clone, whose PropagateActivation
    // wakes the whole tree at once.
    for (Transform* child : src->transform()->children()) clone(child->owner(), t);
    go->activeSelf_ = true;
    if (!src->activeSelf()) {
      go->activeSelf_ = false;
    } else if (go->activeInHierarchy()) {
      go->PropagateActivation(true);
    }
    return go;
  };
  // No parent is passed, so the copy of a child object becomes a root.
  return clone(original.get(), nullptr);
}

void Destroy(const Ref<GameObject>& object) {
  if (object.get() && !object->IsDestroyed()) Engine::Current().QueueDestroy(object.get());
}

void Destroy(const Ref<Component>& component) {
  if (component.get() && !component->IsDestroyed()) {
    // Methods such as scene() follow the object's transform without a null check, so it has to
    // stay as long as the object does.
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
      Debug::LogError(
          "[engine.destroy-transform] a Transform cannot be destroyed alone; "
          "destroy its game object instead");
      (void)t;
      return;
    }
    Engine::Current().QueueDestroy(component.get());
  }
}

void DontDestroyOnLoad(const Ref<GameObject>& object) {
  if (!object.alive()) return;
  // The scene is stored on the root, so passing a child moves its whole tree.
  Transform* t = object->transform()->root();
  t->owner()->scene_ = Engine::Current().persistentScene();
}

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
  std::vector<Ref<GameObject>> out;
  for (const auto& go : Engine::Current().objects())
    if (!go->IsDestroyed() && !go->transform()->parent() && go->scene() == this)
      out.emplace_back(go);
  return out;
}

}  // namespace engine
