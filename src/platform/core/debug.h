#pragma once

#include <functional>
#include <string>

namespace engine {

// Console lines. Lines that tests look for start with a stable identifier, "[id] text".
class Debug {
 public:
  static void Log(const std::string& line);
  static void LogWarning(const std::string& line);
  static void LogError(const std::string& line);
  // The game's debug-log switch: when off, Log (not warnings or errors) is dropped.
  static void SetLogEnabled(bool on);
  static bool logEnabled();
  // Receives every line that is printed (tests); pass nullptr to remove.
  static void SetSink(std::function<void(const std::string&)> sink);
};

}  // namespace engine
