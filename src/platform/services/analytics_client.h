#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Play events, appended as JSON lines to "analytics.jsonl" in Application::persistentDataPath:
//   {"time":"2024-06-01T09:05:03.042Z","event":"use_hint","params":{}}
// Each line is written with one append and the file is closed again, so other readers see whole
// lines; a reader should still skip a last line that does not parse (a crash mid-write).
//
// Collection starts switched off: nothing is recorded until the game's start-up switches it on,
// so tools and tests that never start the services write no file. Between HoldEvents() and the
// start-up's answer, events are kept in memory (the first kMaxHeld, with the time they were
// logged) and written when collection is switched on, or dropped when it is switched off. A file
// that cannot be written costs one "[analytics.write-failed]" line until a write succeeds again;
// the event is dropped and the game goes on. Main thread only.
class AnalyticsClient {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The process-wide instance the game logs through.
  static AnalyticsClient& Default();

  static constexpr size_t kMaxHeld = 1000;

  // Writes what was held when enabled; drops it when not.
  void SetCollectionEnabled(bool enabled);
  bool collectionEnabled() const { return enabled_; }
  // Keeps the events logged from now until SetCollectionEnabled decides. Does nothing while
  // collection is on.
  void HoldEvents();
  size_t heldEvents() const { return held_.size(); }

  void LogEvent(const std::string& name);
  void LogEvent(const std::string& name, const std::string& parameterName,
                const std::string& parameterValue);

  // The file the next event goes to.
  static std::string FilePath();

 private:
  void Append(const std::string& name, const std::string* parameterName,
              const std::string* parameterValue);

  void Write(const std::string& line);

  bool enabled_ = false;
  bool holding_ = false;
  bool failureReported_ = false;
  bool overflowReported_ = false;
  std::vector<std::string> held_;  // whole lines, oldest first
};

}  // namespace engine
