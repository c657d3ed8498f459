/*
 * Manages the ownership of coroutine frames and what happens when a routine waits or throws. Each
 * wait writes its reason and the data needed to end it into the routine's RoutineState. Waiting
 * for another routine links the two states as parent and child.
 */
#include "platform/core/routine.h"

#include "platform/core/debug.h"
#include "platform/core/engine.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The frame held so far is destroyed first, and the source is emptied so that two Routines do
    // not destroy the same frame.
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // A routine that was never started is dropped unrun.
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  // Rethrown here just to get at the message. The exception ends in this method and does not reach
  // whoever resumed the routine; the Aborted status records it.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Debug::LogError(std::string("[engine.routine-exception] ") + e.what());
  } catch (...) {
    Debug::LogError("[engine.routine-exception] unknown exception");
  }
  state->status = RoutineStatus::Aborted;
}

namespace detail {
template <WaitKind K>
void SimpleWait<K>::await_suspend(Routine::Handle h) const {
  Engine& e = Engine::Current();
  RoutineState& s = *h.promise().state;
  s.wait = K;
  s.suspendedFrame = e.frameCount();
  s.suspendedStep = e.fixedStepCount();
  // The deadline is absolute: a wait of 2.5 seconds begun at time 10 stores 12.5. The two kinds
  // differ in the clock they use.
  if constexpr (K == WaitKind::GameSeconds) s.until = e.time() + seconds;
  if constexpr (K == WaitKind::RealSeconds) s.until = e.realTime() + seconds;
}
// The template's body is in this source file, so each kind used elsewhere must be instantiated
// here or it will not link.
template struct SimpleWait<WaitKind::NextFrame>;
template struct SimpleWait<WaitKind::FixedStep>;
template struct SimpleWait<WaitKind::GameSeconds>;
template struct SimpleWait<WaitKind::RealSeconds>;
}  // namespace detail

void WaitUntil::await_suspend(Routine::Handle h) {
  RoutineState& s = *h.promise().state;
  s.wait = WaitKind::Condition;
  s.condition = condition;
  s.suspendedFrame = Engine::Current().frameCount();
}

Routine::ChildAwaiter Routine::operator co_await() && {
  ChildAwaiter a;
  a.child = release();
  return a;
}

// An empty routine has nothing to run, so the parent goes on without suspending.
bool Routine::ChildAwaiter::await_ready() { return !child; }

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  Engine& e = Engine::Current();
  auto parentState = parent.promise().state;
  childState = child.promise().state;
  childState->handle = child;
  childState->owner = parentState->owner;
  parentState->wait = WaitKind::Child;
  parentState->child = childState;
  childState->parent = parentState;
  // The links and the owner must be in place before this call, since the child may already have
  // ended when it returns.
  e.routines().AdoptChild(childState);
  if (childState->status != RoutineStatus::Running) {
    // The child is already over, so the wait is undone and false lets the parent continue at once.
    parentState->wait = WaitKind::None;
    parentState->child.reset();
    return false;
  }
  return true;
}

// Unlike ChildAwaiter, this joins a routine that already has a state: it sets the links but adopts
// nothing and leaves the owner alone.
void WaitRoutine::await_suspend(Routine::Handle parent) {
  auto parentState = parent.promise().state;
  parentState->wait = WaitKind::Child;
  parentState->child = handle.state();
  handle.state()->parent = parentState;
}

}  // namespace engine
