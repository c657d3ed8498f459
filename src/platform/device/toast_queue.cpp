#include "platform/device/toast_queue.h"

namespace engine {

void ToastQueue::Push(std::string text, bool isLong) {
  waiting_.push_back({std::move(text), isLong});
}

void ToastQueue::Update(double realTime, uint64_t frame) {
  // The clock is a sum of frame times: 120 frames of 1/60 s may fall short of 2 s by a rounding.
  constexpr double kSlack = 1e-6;
  if (current_ && realTime + kSlack >= current_->start + current_->duration) current_.reset();
  if (current_ || waiting_.empty()) return;
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  history_.push_back({next.text, next.isLong, frame});
  current_ = OnScreen{std::move(next.text), next.isLong, realTime, DurationOf(next.isLong)};
}

void ToastQueue::Clear() {
  waiting_.clear();
  current_.reset();
  history_.clear();
}

}  // namespace engine
