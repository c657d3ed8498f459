#pragma once

#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace engine {

// What a second instance of a one-of-a-kind component does when it is created.
enum class SingletonRule {
  // The registered one stays; the newcomer destroys its object (at the end of the frame).
  FirstWins,
  // The newcomer takes the registered one's place; the old one is left as it is.
  LastWins,
};

// The registered instance of T, for components reached through a static Instance(). T calls
// Register from Awake and Unregister from OnDestroy.
template <class T>
class Singleton {
 public:
  static Ref<T> Instance() { return instance_; }

  // False for a copy that FirstWins sent away: it should do nothing more.
  static bool Register(T& self, SingletonRule rule) {
    if (rule == SingletonRule::FirstWins && instance_.alive() && instance_.get() != &self) {
      Destroy(self.gameObject());
      return false;
    }
    instance_ = RefTo(&self);
    return true;
  }

  static bool IsRegistered(const T& self) { return instance_.get() == &self; }

  // Empties the slot if `self` holds it; a copy on its way out (or a replaced instance) leaves
  // the registered one alone. Answers whether `self` was the registered one.
  static bool Unregister(const T& self) {
    if (!IsRegistered(self)) return false;
    instance_.reset();
    return true;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace engine
