#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

// Base of everything that lives in a scene (game objects and their components).
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Destroyed objects keep their fields readable but answer false to alive().
  bool IsDestroyed() const { return destroyed_; }
  uint64_t GetInstanceID() const { return id_; }

 protected:
  friend class Engine;
  friend class GameObject;
  bool destroyed_ = false;

 private:
  uint64_t id_;
};

// Handle to a scene object. It keeps the memory valid; alive() (and the bool conversion) turns
// false once the object has been destroyed, like a null reference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(std::shared_ptr<T> p) : ptr_(std::move(p)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.shared()) {}

  bool alive() const { return ptr_ && !ptr_->IsDestroyed(); }
  explicit operator bool() const { return alive(); }
  // Readable even after destruction; check alive() for the object's state in the scene.
  T* operator->() const { return ptr_.get(); }
  T& operator*() const { return *ptr_; }
  T* get() const { return ptr_.get(); }
  const std::shared_ptr<T>& shared() const { return ptr_; }
  void reset() { ptr_.reset(); }

  template <class U>
  Ref<U> As() const {
    return Ref<U>(std::dynamic_pointer_cast<U>(ptr_));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_; }
  friend bool operator!=(const Ref& a, const Ref& b) { return a.ptr_ != b.ptr_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }
  friend bool operator!=(const Ref& a, std::nullptr_t) { return a.alive(); }

 private:
  std::shared_ptr<T> ptr_;
};

template <class T>
Ref<T> RefTo(T* object) {
  if (!object) return Ref<T>();
  return Ref<T>(std::static_pointer_cast<T>(object->shared_from_this()));
}

}  // namespace engine
