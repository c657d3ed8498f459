#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {

class Component;
class Transform;
class Scene;
class Engine;

class GameObject;
Ref<GameObject> Instantiate(const Ref<GameObject>& original);
void DontDestroyOnLoad(const Ref<GameObject>& object);

class GameObject : public Object {
 public:
  // Creates an object in the active scene (or in `scene`), with a Transform.
  static Ref<GameObject> Create(const std::string& name = "GameObject", Scene* scene = nullptr);
  // Same, with a Transform subclass as the object's transform (RectTransform for UI). Instantiate
  // keeps the subclass when it has a copy (Cloneable).
  template <class T>
  static Ref<GameObject> CreateWith(const std::string& name = "GameObject",
                                    Scene* scene = nullptr) {
    static_assert(std::is_base_of_v<Transform, T>, "CreateWith needs a Transform subclass");
    return CreateWithTransform(name, scene, std::make_shared<T>());
  }
  // The first active object of that name in any loaded scene, or none. The whole name is
  // matched: a '/' in it is part of the name (UI nodes name a role with it,
  // "FreeCoinButton/close"), not a path as in Transform::Find.
  static Ref<GameObject> Find(const std::string& name);

  ~GameObject() override;

  std::string name;
  int layer = 0;
  std::string tag = "Untagged";

  Transform* transform() const { return transform_.get(); }
  Ref<Transform> transformRef() const;

  template <class T, class... Args>
  Ref<T> AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    Attach(c);
    return Ref<T>(c);
  }
  template <class T>
  Ref<T> GetComponent() const {
    for (const auto& c : components_)
      if (auto p = std::dynamic_pointer_cast<T>(c)) return Ref<T>(p);
    return Ref<T>();
  }
  template <class T>
  std::vector<Ref<T>> GetComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : components_)
      if (auto p = std::dynamic_pointer_cast<T>(c)) out.emplace_back(p);
    return out;
  }
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;

  // The scene this object belongs to (that of its root).
  Scene* scene() const;

 private:
  friend class Engine;
  friend class Transform;
  friend class Scene;
  friend Ref<GameObject> Instantiate(const Ref<GameObject>& original);
  friend void DontDestroyOnLoad(const Ref<GameObject>& object);
  GameObject();
  static Ref<GameObject> CreateWithTransform(const std::string& name, Scene* scene,
                                             std::shared_ptr<Transform> transform);
  void Attach(std::shared_ptr<Component> c);
  void Detach(Component* c);
  // Delivers OnEnable/Awake (true) or OnDisable and routine stops (false) through the subtree.
  void PropagateActivation(bool nowActive, bool isRoot = true);

  std::shared_ptr<Transform> transform_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  Scene* scene_ = nullptr;  // meaningful on roots
};

// Copies `original` and its children (components with a copy, see Component::CloneComponent).
Ref<GameObject> Instantiate(const Ref<GameObject>& original);
// Destruction happens at the end of the frame; children go with their parent.
void Destroy(const Ref<GameObject>& object);
void Destroy(const Ref<Component>& component);
// Keeps the object (a root) across scene loads.
void DontDestroyOnLoad(const Ref<GameObject>& object);

}  // namespace engine

namespace engine {
template <class T>
Ref<T> Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : Ref<T>();
}
}  // namespace engine

#include "platform/core/transform.h"
