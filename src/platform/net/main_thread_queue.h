#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class Engine;

// Hands work from worker threads to the main thread. Each Engine has at most one queue, drained
// by a module of its FrameStart phase, right after input: a task posted during frame N runs at the
// start of frame N + 1 (or of N if it came before the drain), before any fixed step, Start or
// Update.
//
// Careful: a task whose Engine is gone is destroyed, unrun, on whatever thread drops the last
// reference to the queue. Capture plain data and weak references only, never a scene object.
class MainThreadQueue {
 public:
  // The engine's queue, added as its module on first use (after the FrameStart modules already
  // there). Main thread only.
  static std::shared_ptr<MainThreadQueue> Of(Engine& engine);

  // Any thread.
  void Post(std::function<void()> task);
  // Runs the tasks posted so far, in posting order; tasks they post wait for the next drain.
  void Drain();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
