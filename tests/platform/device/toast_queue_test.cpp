#include "platform/device/toast_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Interval {
  std::string text;
  double from = 0, to = 0;
};

// Steps the queue frame by frame at 60 frames a second and notes when each toast was up.
std::vector<Interval> PlayOut(ToastQueue& q, int frames) {
  std::vector<Interval> seen;
  for (int f = 0; f <= frames; ++f) {
    const double t = f / 60.0;
    q.Update(t, static_cast<uint64_t>(f));
    if (!q.current()) continue;
    if (seen.empty() || seen.back().from != q.current()->start)
      seen.push_back({q.current()->text, t, t});
    seen.back().to = t + 1 / 60.0;
  }
  return seen;
}

TEST(ToastQueue, OneAtATimeInOrderEachForItsDuration) {
  ToastQueue q;
  q.Push("a", false);
  q.Push("b", true);
  q.Push("c", false);
  const auto seen = PlayOut(q, 60 * 10);
  ASSERT_EQ(seen.size(), 3u);
  const double want[3] = {2.0, 3.5, 2.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].text, std::string(1, static_cast<char>('a' + i)));
    const double shown = seen[i].to - seen[i].from;
    EXPECT_GE(shown, want[i] - 1e-9) << i;
    EXPECT_LE(shown, want[i] + 1 / 60.0 + 1e-9) << i;
    if (i > 0) {
      EXPECT_GE(seen[i].from, seen[i - 1].to - 1e-9) << "overlap at " << i;
    }
  }
  EXPECT_FALSE(q.current());
  ASSERT_EQ(q.history().size(), 3u);
  EXPECT_TRUE(q.history()[1].isLong);
  EXPECT_EQ(q.history()[0].frame, 0u);
  EXPECT_EQ(q.history()[1].frame, 120u);  // right after the first one's 2 s
}

TEST(ToastQueue, TenInOneFrameAreAllShownInTurn) {
  ToastQueue q;
  for (int i = 0; i < 10; ++i) q.Push("t" + std::to_string(i), i % 2 == 1);
  EXPECT_EQ(q.waiting(), 10u);
  const auto seen = PlayOut(q, 60 * 40);
  ASSERT_EQ(seen.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(seen[i].text, "t" + std::to_string(i));
    if (i > 0) {
      EXPECT_GE(seen[i].from, seen[i - 1].to - 1e-9);
    }
  }
  EXPECT_EQ(q.history().size(), 10u);
  EXPECT_EQ(q.waiting(), 0u);
}

// A frame of a second (a stall) ends the toast on screen but never skips the next one.
TEST(ToastQueue, ALongFrameSkipsNoToast) {
  ToastQueue q;
  q.Push("a", false);
  q.Push("b", false);
  q.Update(0, 0);
  q.Update(10, 1);
  ASSERT_TRUE(q.current());
  EXPECT_EQ(q.current()->text, "b");
  EXPECT_EQ(q.current()->start, 10);
}

}  // namespace
}  // namespace engine
