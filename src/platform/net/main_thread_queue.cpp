/*
 * Moves closures from worker threads to the main thread: Post appends under a mutex, and an engine
 * module in the FrameStart phase takes the whole batch and runs it.
 */
#include "platform/net/main_thread_queue.h"

#include "platform/core/engine.h"

namespace engine {

namespace {
// The engine's module that drains its queue. Workers may hold the queue past the engine.
struct QueueDrain : EngineModule {
  std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
  uint32_t phases() const override { return Bit(FramePhase::FrameStart); }
  void Run(FramePhase) override { queue->Drain(); }
};
}  // namespace

std::shared_ptr<MainThreadQueue> MainThreadQueue::Of(Engine& engine) {
  return engine.AddModule<QueueDrain>().queue;
}

void MainThreadQueue::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(tasks_);
  }
  // Runs with the mutex released, so a task may itself call Post without deadlocking on it.
  for (auto& task : batch) task();
}

size_t MainThreadQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace engine
