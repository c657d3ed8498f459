/*
 * Checks that a dependency check delivers its answer through the engine's frames on the thread
 * that runs them, and that destroying the check first drops the answer.
 */
#include "platform/services/service_dependencies.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/frame_loop.h"

namespace engine {
namespace {

TEST(ServiceDependenciesTest, TheAnswerArrivesOnTheMainThreadAtAFrameStart) {
  Engine engine;
  ServiceDependencies check;
  std::optional<DependencyStatus> status;
  std::thread::id deliveredOn;
  check.CheckAsync([&](DependencyStatus s) {
    status = s;
    deliveredOn = std::this_thread::get_id();
  });
  // No frame has run yet, so a callback made inside CheckAsync itself would show here.
  EXPECT_FALSE(status.has_value());
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return status.has_value(); }));
  EXPECT_EQ(*status, DependencyStatus::Available);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST(ServiceDependenciesTest, AnAnswerIsDroppedWhenTheCheckGoesFirst) {
  Engine engine;
  int calls = 0;
  {
    ServiceDependencies check;
    check.CheckAsync([&](DependencyStatus) { ++calls; });
  }
  // These frames would deliver an answer that was still queued.
  for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
