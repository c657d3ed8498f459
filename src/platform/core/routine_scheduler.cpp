/*
 * Runs coroutines step by step. Start takes the coroutine out of its Routine, lists its state here
 * and on the component, and runs the first step; ResumeWaiting then picks the states whose wait is
 * over. Steps run through Resume, which destroys an ended coroutine and hands control to the
 * parent awaiting it. Stop marks a state as aborted, and ResumeWaiting drops ended states from the
 * list after its pass.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/debug.h"
#include "platform/core/game_object.h"

namespace engine {

namespace {
// Slack for rounding in timed waits: with until at 1.0, a clock at 0.9999999999 already counts as
// due instead of costing another frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return RoutineHandle();
  if (!owner || !owner->owner() || !owner->owner()->activeInHierarchy() || owner->IsDestroyed()) {
    Debug::LogWarning(
        "[engine.routine-inactive] a routine cannot start on an inactive or "
        "destroyed object");
    // release() has emptied the Routine, so the coroutine must be destroyed here or it would leak.
    h.destroy();
    return RoutineHandle();
  }
  auto s = h.promise().state;
  s->handle = h;
  s->owner = owner->shared_from_this();
  // Both lists get the state before the first step, so a step that stops its own component's
  // routines finds this one too.
  routines_.push_back(s);
  owner->routines_.push_back(s);
  Resume(s);
  return RoutineHandle(s);
}

void RoutineScheduler::AdoptChild(const std::shared_ptr<RoutineState>& child) {
  auto owner = child->owner.lock();
  if (!child->handle) return;
  routines_.push_back(child);
  if (auto* c = dynamic_cast<Component*>(owner.get())) c->routines_.push_back(child);
  Resume(child);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  // Resuming a coroutine that is already executing is undefined behaviour, so a nested call for
  // the same state returns here.
  if (s->status != RoutineStatus::Running || !s->handle || s->running) return;
  // The old wait is cleared before the step, because the next co_await fills these fields while
  // resume() runs.
  s->wait = WaitKind::None;
  s->condition = nullptr;
  s->child.reset();
  s->running = true;
  // Steps nest: when A starts B, current_ goes from A to B and must return to A for the rest of
  // A's step.
  Routine::Handle saved = current_;
  current_ = s->handle;
  s->handle.resume();
  current_ = saved;
  s->running = false;
  bool ended = s->handle.done() || s->status != RoutineStatus::Running;
  if (!ended) return;
  if (s->status == RoutineStatus::Running) s->status = RoutineStatus::Finished;
  s->handle.destroy();
  s->handle = {};
  // The routine awaiting this one goes on at once.
  if (auto parent = s->parent.lock()) {
    // A child that ends in its first step finds its parent still running, inside its own co_await;
    // that parent must not be resumed from here.
    if (parent->status == RoutineStatus::Running && parent->wait == WaitKind::Child &&
        parent->child == s && !parent->running)
      Resume(parent);
  }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->status != RoutineStatus::Running) return;
  s->status = RoutineStatus::Aborted;
  // The child goes down with its parent only if its parent link points back here; one linked
  // elsewhere keeps running.
  if (s->child && s->child->status == RoutineStatus::Running) {
    auto child = s->child;
    if (child->parent.lock() == s) Stop(child);
  }
  // A routine that stops itself is destroyed when it next suspends (see Resume).
  if (!s->running && s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
}

void RoutineScheduler::StopRoutinesOf(Component* c) {
  // The list is moved out first, so destructors run by Stop cannot change it during the walk.
  auto list = std::move(c->routines_);
  c->routines_.clear();
  for (auto& w : list)
    if (auto s = w.lock()) Stop(s);
}

void RoutineScheduler::StopAll() {
  for (auto& s : routines_) Stop(s);
  routines_.clear();
}

void RoutineScheduler::ResumeWaiting(bool fixedPhase, const RoutineClock& clock) {
  // New routines started while this runs wait for their own turn.
  const size_t n = routines_.size();
  // The second bound covers a resumed routine that shortens the list, for example through StopAll.
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    // A copy, not a reference: a resumed routine may start others, and the growing vector would
    // move its elements.
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->status != RoutineStatus::Running || s->running) continue;
    auto owner = s->owner.lock();
    if (!owner || owner->IsDestroyed()) {
      Stop(s);
      continue;
    }
    bool due = false;
    if (fixedPhase) {
      due = s->wait == WaitKind::FixedStep && s->suspendedStep < clock.fixedStep;
    } else if (s->suspendedFrame < clock.frame) {
      // The frame test above applies to every kind here, so even a wait of zero seconds lasts past
      // suspendedFrame.
      switch (s->wait) {
        case WaitKind::NextFrame:
        case WaitKind::None:
          due = true;
          break;
        case WaitKind::GameSeconds:
          due = clock.time + kTimeEpsilon >= s->until;
          break;
        case WaitKind::RealSeconds:
          due = clock.realTime + kTimeEpsilon >= s->until;
          break;
        case WaitKind::Condition:
          due = !s->condition || s->condition();
          break;
        case WaitKind::Child:
          // Catches a child ended by Stop, which, unlike Resume, does not wake the parent.
          due = !s->child || s->child->status != RoutineStatus::Running;
          break;
        case WaitKind::FixedStep:
          break;
      }
    }
    if (due) Resume(s);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const auto& s) { return s->status != RoutineStatus::Running; }),
                  routines_.end());
}

}  // namespace engine
