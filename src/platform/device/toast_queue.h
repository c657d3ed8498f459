#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Toasts wait their turn: one on screen at a time, each for its whole duration in real seconds,
// the next one after it. Nothing asked for is dropped.
class ToastQueue {
 public:
  static constexpr double kShortSeconds = 2.0;
  static constexpr double kLongSeconds = 3.5;

  struct Shown {
    std::string text;
    bool isLong = false;
    uint64_t frame = 0;  // the frame it came on screen
  };
  struct OnScreen {
    std::string text;
    bool isLong = false;
    double start = 0;  // real seconds
    double duration = 0;
  };

  static double DurationOf(bool isLong) { return isLong ? kLongSeconds : kShortSeconds; }

  void Push(std::string text, bool isLong);
  // Ends the toast on screen once its time is up and puts the next waiting one up at `realTime`.
  void Update(double realTime, uint64_t frame);

  const std::optional<OnScreen>& current() const { return current_; }
  size_t waiting() const { return waiting_.size(); }
  // Every toast that has come on screen, in order.
  const std::vector<Shown>& history() const { return history_; }
  void Clear();

 private:
  struct Waiting {
    std::string text;
    bool isLong;
  };
  std::deque<Waiting> waiting_;
  std::optional<OnScreen> current_;
  std::vector<Shown> history_;
};

}  // namespace engine
