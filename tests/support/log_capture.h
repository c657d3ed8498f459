#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/debug.h"

// Engine-only, like temp_folder.h.
namespace engine {

// Collects every console line while it lives, instead of printing it; the console prints
// again after.
class LogCapture {
 public:
  LogCapture() {
    Debug::SetSink([this](const std::string& line) { lines_.push_back(line); });
  }
  ~LogCapture() { Debug::SetSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Lines that contain `part`.
  int Count(const std::string& part) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  bool Has(const std::string& part) const { return Count(part) > 0; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace engine
