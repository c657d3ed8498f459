#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Object;
struct RoutineState;

// A cooperative routine (C++20 coroutine) started on a component. Write it as a function that
// returns Routine and uses co_await with the awaitables below; co_return ends it.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine starts it on the awaiting routine's component and waits until it ends.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

enum class RoutineStatus { Running, Finished, Aborted };

enum class WaitKind { None, NextFrame, FixedStep, GameSeconds, RealSeconds, Condition, Child };

struct RoutineState {
  Routine::Handle handle;
  RoutineStatus status = RoutineStatus::Running;
  WaitKind wait = WaitKind::None;
  double until = 0;               // game or real time at which a timed wait ends
  uint64_t suspendedFrame = 0;    // a next-frame wait ends in a later frame
  uint64_t suspendedStep = 0;     // a fixed-step wait ends at a later step
  std::function<bool()> condition;
  std::shared_ptr<RoutineState> child;
  std::weak_ptr<RoutineState> parent;
  std::weak_ptr<Object> owner;
  bool running = false;  // inside resume: destruction waits until it suspends
};

struct Routine::promise_type {
  std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

// Handle to a started routine; empty handles and ended routines may be stopped safely.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const { return state_ && state_->status == RoutineStatus::Running; }
  RoutineStatus status() const { return state_ ? state_->status : RoutineStatus::Finished; }
  const std::shared_ptr<RoutineState>& state() const { return state_; }
  explicit operator bool() const { return static_cast<bool>(state_); }

 private:
  std::shared_ptr<RoutineState> state_;
};

namespace detail {
template <WaitKind K>
struct SimpleWait {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the next frame, after Update.
inline detail::SimpleWait<WaitKind::NextFrame> NextFrame() { return {}; }
// Resume after the next fixed step (physics sync done).
inline detail::SimpleWait<WaitKind::FixedStep> WaitForFixedUpdate() { return {}; }
// Resume once that much game time has passed (checked each frame after Update).
inline detail::SimpleWait<WaitKind::GameSeconds> WaitForSeconds(double s) { return {s}; }
// Same in real (unscaled) time.
inline detail::SimpleWait<WaitKind::RealSeconds> WaitForSecondsRealtime(double s) { return {s}; }

// Careful: give it a name (`WaitUntil w{...}; co_await w;`) when the condition captures objects
// with destructors; GCC 12 can destroy such a temporary twice inside a co_await expression.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct Routine::ChildAwaiter {
  Handle child;
  std::shared_ptr<RoutineState> childState;
  bool await_ready();
  // false when the child ended in its first step: the parent goes on at once.
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}
};

// Waits until an already started routine has ended.
struct WaitRoutine {
  RoutineHandle handle;
  bool await_ready() const { return !handle.running(); }
  void await_suspend(Routine::Handle parent);
  void await_resume() const noexcept {}
};

}  // namespace engine
