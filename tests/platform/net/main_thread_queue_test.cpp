/*
 * Posts tasks to an engine's queue and runs frames by hand to see on which thread, in which frame
 * and in what order they run. The tasks record this in local variables captured by reference, so
 * the frames that run them have to come before those variables go out of scope.
 */
#include "platform/net/main_thread_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"

namespace engine {
namespace {

TEST(MainThreadQueueTest, TasksFromManyThreadsRunOnTheMainThreadInTheirOrder) {
  Engine engine;
  auto queue = MainThreadQueue::Of(engine);
  constexpr int kThreads = 4, kEach = 200;
  // One row per worker. The rows are filled by the tasks and not by the workers, so no lock is
  // needed as long as the tasks stay on the main thread.
  std::vector<std::vector<int>> seen(kThreads);
  bool offMainThread = false;
  const auto mainId = std::this_thread::get_id();
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        queue->Post([&, t, i] {
          offMainThread |= std::this_thread::get_id() != mainId;
          seen[t].push_back(i);
        });
    });
  // All 4 * 200 = 800 tasks are posted before the frame begins, so that single frame has to run
  // every one of them.
  for (auto& w : workers) w.join();
  EXPECT_TRUE(seen[0].empty());  // nothing runs before a frame
  engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(offMainThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST(MainThreadQueueTest, ATaskPostedByATaskWaitsForTheNextFrame) {
  Engine engine;
  auto queue = MainThreadQueue::Of(engine);
  std::vector<uint64_t> frames;
  queue->Post([&] {
    frames.push_back(engine.frameCount());
    // Posted while the queue is being drained in frame 1, so it runs in frame 2. A task that keeps
    // posting itself therefore cannot hold up a frame.
    queue->Post([&] { frames.push_back(engine.frameCount()); });
  });
  engine.Frame(1.0 / 60, 1.0 / 60);
  engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2}));
}

// Another module of the frame's first phase, added before the queue.
struct Earlier : EngineModule {
  std::vector<std::string>* order = nullptr;
  uint32_t phases() const override { return Bit(FramePhase::FrameStart); }
  void Run(FramePhase) override { order->push_back("earlier"); }
};

TEST(MainThreadQueueTest, OneQueuePerEngineAndAnEarlierModuleKeepsRunning) {
  Engine engine;
  std::vector<std::string> order;
  engine.AddModule<Earlier>().order = &order;
  auto queue = MainThreadQueue::Of(engine);
  // A second call finds the existing queue instead of adding another module.
  EXPECT_EQ(MainThreadQueue::Of(engine), queue);
  queue->Post([&] { order.push_back("task"); });
  engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(order, (std::vector<std::string>{"earlier", "task"}));

  // The drain runs before the fixed steps of its frame.
  bool ranBeforeStep = false;
  // The count is still 0 here because the 1/60 s frame above was too short for a fixed step; the
  // 0.05 s frame below runs at least one.
  queue->Post([&] { ranBeforeStep = engine.fixedStepCount() == 0; });
  engine.Frame(0.05, 0.05);
  EXPECT_TRUE(ranBeforeStep);
  EXPECT_GT(engine.fixedStepCount(), 0u);
}

}  // namespace
}  // namespace engine
