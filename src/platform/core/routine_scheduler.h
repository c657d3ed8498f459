#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/routine.h"

namespace engine {

class Component;

// The frame's clock as the routines see it.
struct RoutineClock {
  uint64_t frame = 0;
  uint64_t fixedStep = 0;
  double time = 0;      // game seconds
  double realTime = 0;  // unscaled seconds
};

// Runs the routines of one Engine: starts them, resumes the ones whose wait is over, stops them
// with their component. Routines may start and stop routines while it resumes; new ones wait for
// their own turn. Main thread only.
class RoutineScheduler {
 public:
  // Runs the first step at once; an inactive or destroyed owner is refused
  // ("[engine.routine-inactive]") and gets an empty handle.
  RoutineHandle Start(Component* owner, Routine routine);
  // Stops a running routine and the child it waits on; an ended one is left alone.
  void Stop(const std::shared_ptr<RoutineState>& s);
  void StopRoutinesOf(Component* c);
  // Resumes a routine; when it ends, the routine waiting on it resumes at once.
  void Resume(const std::shared_ptr<RoutineState>& s);
  void AdoptChild(const std::shared_ptr<RoutineState>& child);
  // fixedPhase: the routines waiting for the fixed step; otherwise every other kind of wait.
  void ResumeWaiting(bool fixedPhase, const RoutineClock& clock);
  void StopAll();
  Routine::Handle current() const { return current_; }

 private:
  std::vector<std::shared_ptr<RoutineState>> routines_;
  Routine::Handle current_;
};

}  // namespace engine
