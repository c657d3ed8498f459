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

  // Report once: a fault met every frame is worth one line, not one per frame. The first call
  // with a key in this process logs `line` and answers true; later ones only answer false. The
  // key is the line's identifier plus what it is about ("[render.shader-unknown] Glow").
  // Any thread.
  static bool LogWarningOnce(const std::string& key, const std::string& line);
  static bool LogErrorOnce(const std::string& key, const std::string& line);
  // Whether the key is new, counting it as reported (for callers that log by other means).
  static bool FirstReport(const std::string& key);
  // The same for a fault whose detail can change (a remote value out of range): true also when
  // the key was last reported with another `state`, which is then recorded.
  static bool FirstReport(const std::string& key, const std::string& state);
  // Lets every key that starts with `prefix` report again, for a part that starts anew and
  // wants its faults heard afresh.
  static void ForgetReports(const std::string& prefix);
};

}  // namespace engine
