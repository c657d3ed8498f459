#include "platform/net/main_thread_queue.h"

#include "platform/core/engine.h"

namespace engine {

namespace {
// A named type, so that the queue can be found again in the engine's hook.
struct DrainHook {
  std::shared_ptr<MainThreadQueue> queue;
  std::function<void()> previous;
  void operator()() const {
    queue->Drain();
    if (previous) previous();
  }
};
}  // namespace

std::shared_ptr<MainThreadQueue> MainThreadQueue::Of(Engine& engine) {
  if (auto* hook = engine.frameStartHook.target<DrainHook>()) return hook->queue;
  auto queue = std::make_shared<MainThreadQueue>();
  engine.frameStartHook = DrainHook{queue, std::move(engine.frameStartHook)};
  return queue;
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
  for (auto& task : batch) task();
}

size_t MainThreadQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace engine
