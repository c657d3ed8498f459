#include "platform/core/singleton.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace engine {
namespace {

template <SingletonRule R>
struct Manager : Component {
  using Registry = Singleton<Manager>;
  bool registered = false;
  void Awake() override { registered = Registry::Register(*this, R); }
  void OnDestroy() override { Registry::Unregister(*this); }
};

// Two managers are created in one frame, then one of them is destroyed, then a third comes.
struct Case {
  const char* what;
  SingletonRule rule;
  int registeredAfterTwo;      // 1 or 2
  bool secondSurvives;         // past the frame of its creation
  int destroyed;               // 1 or 2, destroyed in the next frame
  int registeredAfterDestroy;  // 0: none
};

template <SingletonRule R>
void RunCase(const Case& c) {
  SCOPED_TRACE(c.what);
  Engine e;
  using M = Manager<R>;
  auto first = GameObject::Create("first")->AddComponent<M>();
  auto second = GameObject::Create("second")->AddComponent<M>();
  Ref<M> byNumber[] = {nullptr, first, second};
  EXPECT_TRUE(first->registered);
  EXPECT_EQ(second->registered, c.registeredAfterTwo == 2);
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_TRUE(first.alive());
  EXPECT_EQ(second.alive(), c.secondSurvives);
  // A copy's OnDestroy (a first-wins copy has had it by now) leaves the registered one.
  EXPECT_EQ(M::Registry::Instance(), byNumber[c.registeredAfterTwo]);

  Destroy(byNumber[c.destroyed]->gameObject());
  e.Frame(1.0 / 60, 1.0 / 60);
  if (c.registeredAfterDestroy == 0) {
    EXPECT_FALSE(M::Registry::Instance());
    EXPECT_EQ(M::Registry::Instance().get(), nullptr);
  } else {
    EXPECT_EQ(M::Registry::Instance(), byNumber[c.registeredAfterDestroy]);
  }

  // Whatever is registered, a newcomer follows the rule once more.
  auto third = GameObject::Create("third")->AddComponent<M>();
  const bool takes = R == SingletonRule::LastWins || c.registeredAfterDestroy == 0;
  EXPECT_EQ(third->registered, takes);
  EXPECT_EQ(M::Registry::Instance(), takes ? third : byNumber[c.registeredAfterDestroy]);
  e.Shutdown();
  EXPECT_FALSE(M::Registry::Instance());
}

TEST(Singleton, EachRuleKeepsOneRegisteredInstance) {
  const Case cases[] = {
      {"first wins: the copy destroys itself", SingletonRule::FirstWins, 1, false, 1, 0},
      {"last wins: the newcomer replaces, the old one's end leaves it", SingletonRule::LastWins, 2,
       true, 1, 2},
      {"last wins: the registered one's end empties the slot", SingletonRule::LastWins, 2, true, 2,
       0},
  };
  for (const Case& c : cases) {
    if (c.rule == SingletonRule::FirstWins)
      RunCase<SingletonRule::FirstWins>(c);
    else
      RunCase<SingletonRule::LastWins>(c);
  }
}

}  // namespace
}  // namespace engine
