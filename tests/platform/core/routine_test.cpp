/*
 * Checks routines, coroutines run by a component: when each kind of wait resumes and what ends a
 * routine early. StartRoutine runs the body at once up to its first wait, and later steps happen
 * inside Engine::Frame, so the tests count frames of kDt to know where a body stands. Bodies
 * report by pushing strings into their Host's log, while the returned handle tells whether the
 * routine is running, finished or aborted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace engine {
namespace {

struct Host : Component {
  std::vector<std::string> log;
};

constexpr double kDt = 1.0 / 60;

// The frame number goes into the text, so a test can tell the exact frame of a resume even if it
// looks at the log much later.
Routine Steps(Host* h) {
  h->log.push_back("first");
  co_await NextFrame();
  h->log.push_back("second@" + std::to_string(Time::frameCount()));
  co_await WaitForSeconds(0.5);
  h->log.push_back("timed@" + std::to_string(Time::frameCount()));
}

TEST(Routine, FirstStepRunsAtOnceThenOnePerWait) {
  Engine e;
  auto go = GameObject::Create("h");
  auto h = go->AddComponent<Host>();
  auto handle = h->StartRoutine(Steps(h.get()));
  ASSERT_EQ(h->log, std::vector<std::string>{"first"});
  EXPECT_TRUE(handle.running());
  e.Frame(kDt, kDt);  // frame 1
  EXPECT_EQ(h->log.back(), "second@1");
  // Runs on to frame 41, well past the wake-up. The wait starts in frame 1 and lasts 0.5 * 60 = 30
  // frames, so the logged number must be 31 whatever the loop's length.
  for (int i = 0; i < 40; ++i) e.Frame(kDt, kDt);
  // 0.5 s of 1/60 frames after frame 1: frame 31.
  EXPECT_EQ(h->log.back(), "timed@31");
  EXPECT_EQ(handle.status(), RoutineStatus::Finished);
  h->StopRoutine(handle);  // stopping an ended routine does nothing
}

// The pointer is used after the wait, so the caller's variable has to outlive the routine.
Routine FixedWaiter(Host* h, uint64_t* stepSeen) {
  co_await WaitForFixedUpdate();
  *stepSeen = Engine::Current().fixedStepCount();
  h->log.push_back("fixed");
}

TEST(Routine, FixedStepAndConditionAndRealTime) {
  Engine e;
  auto h = GameObject::Create("h")->AddComponent<Host>();
  uint64_t step = 0;
  h->StartRoutine(FixedWaiter(h.get(), &step));
  e.Frame(kDt, kDt);  // 0.0167 s: no fixed step yet
  EXPECT_EQ(step, 0u);
  // Two frames add up to 0.0333 s, enough for one fixed step, and the waiter sees the count
  // already raised to 1.
  e.Frame(kDt, kDt);
  EXPECT_EQ(step, 1u);

  bool flag = false;
  // The lambda takes its pointers as parameters and captures nothing. Parameters are copied into
  // the coroutine's frame, but captures would stay in the closure, a temporary that is gone once
  // this statement ends, while the body resumes frames later.
  auto cond = [](Host* h, bool* f) -> Routine {
    co_await WaitUntil{[f] { return *f; }};
    h->log.push_back("cond");
  }(h.get(), &flag);
  h->StartRoutine(std::move(cond));
  e.Frame(kDt, kDt);
  EXPECT_NE(h->log.back(), "cond");
  flag = true;
  e.Frame(kDt, kDt);
  EXPECT_EQ(h->log.back(), "cond");

  // Real time runs on while game time is stopped.
  e.timeScale = 0;
  auto real = [](Host* h) -> Routine {
    co_await WaitForSecondsRealtime(0.05);
    h->log.push_back("real");
  }(h.get());
  auto game = [](Host* h) -> Routine {
    co_await WaitForSeconds(0.05);
    h->log.push_back("game");
  }(h.get());
  h->StartRoutine(std::move(real));
  h->StartRoutine(std::move(game));
  // Five frames are 0.083 s of real time, past the 0.05 s wait. Game time stands still, so the
  // other routine never gets to push "game" after "real".
  for (int i = 0; i < 5; ++i) e.Frame(kDt, kDt);
  EXPECT_EQ(h->log.back(), "real");
}

// The wait inside the loop is what hands control back; without it StartRoutine would never return.
Routine Forever(Host* h) {
  for (;;) {
    h->log.push_back("tick");
    co_await NextFrame();
  }
}

TEST(Routine, StopsOnDestroyAndOnDeactivation) {
  Engine e;
  auto go = GameObject::Create("h");
  auto h = go->AddComponent<Host>();
  auto r = h->StartRoutine(Forever(h.get()));
  e.Frame(kDt, kDt);
  // Deactivation aborts at once: the handle says so before another frame has run.
  go->SetActive(false);
  EXPECT_EQ(r.status(), RoutineStatus::Aborted);
  size_t ticks = h->log.size();
  go->SetActive(true);
  e.Frame(kDt, kDt);
  EXPECT_EQ(h->log.size(), ticks);  // reactivation does not bring it back

  // A fresh start works after reactivation; only the old routine stays dead. This one is then
  // ended by Destroy, which needs the next frame to take effect.
  auto r2 = h->StartRoutine(Forever(h.get()));
  Destroy(go);
  e.Frame(kDt, kDt);
  EXPECT_EQ(r2.status(), RoutineStatus::Aborted);
  // Starting on a destroyed object refuses.
  EXPECT_FALSE(h->StartRoutine(Forever(h.get())).running());
}

Routine Inner(Host* h) {
  h->log.push_back("inner-start");
  co_await NextFrame();
  co_await NextFrame();
  h->log.push_back("inner-end");
}

// An awaited routine starts inside the same step, so "outer-start" and "inner-start" are both
// logged before StartRoutine returns.
Routine Outer(Host* h) {
  h->log.push_back("outer-start");
  co_await Inner(h);
  h->log.push_back("outer-after");
  co_await [](Host* hh) -> Routine {  // a routine that ends at once does not suspend
    hh->log.push_back("instant");
    co_return;
  }(h);
  h->log.push_back("outer-end");
}

TEST(Routine, AwaitingARoutineWaitsForItsEnd) {
  Engine e;
  auto h = GameObject::Create("h")->AddComponent<Host>();
  auto r = h->StartRoutine(Outer(h.get()));
  EXPECT_EQ(h->log, (std::vector<std::string>{"outer-start", "inner-start"}));
  e.Frame(kDt, kDt);
  // Still two entries: the inner routine is between its two waits. The next frame ends it and
  // carries the outer one to its own end, adding four entries at once.
  EXPECT_EQ(h->log.size(), 2u);
  e.Frame(kDt, kDt);
  EXPECT_EQ(h->log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end",
                                              "outer-after", "instant", "outer-end"}));
  EXPECT_EQ(r.status(), RoutineStatus::Finished);

  // Stopping the outer routine stops the one it waits on.
  auto r2 = h->StartRoutine(Outer(h.get()));
  h->StopRoutine(r2);
  size_t n = h->log.size();
  // Two frames would be enough for the inner routine to log "inner-end", so an unchanged size
  // shows that it stopped as well.
  e.Frame(kDt, kDt);
  e.Frame(kDt, kDt);
  EXPECT_EQ(h->log.size(), n);
}

// Takes a pointer to the handle because the handle exists only once StartRoutine has returned. It
// may be read only after the first wait, when the caller has stored it.
Routine SelfStopper(Host* h, RoutineHandle* self) {
  h->log.push_back("a");
  co_await NextFrame();
  h->StopRoutine(*self);
  h->log.push_back("b");  // the current step still ends
  co_await NextFrame();
  h->log.push_back("never");
}

TEST(Routine, StoppingItselfEndsAtTheNextWait) {
  Engine e;
  auto h = GameObject::Create("h")->AddComponent<Host>();
  RoutineHandle self;
  self = h->StartRoutine(SelfStopper(h.get(), &self));
  // The first frame logs "b"; the other two would reach "never" if the stop had not taken hold.
  for (int i = 0; i < 3; ++i) e.Frame(kDt, kDt);
  EXPECT_EQ(h->log, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace engine
