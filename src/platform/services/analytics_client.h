#pragma once

#include <string>

namespace engine {

// Play events, appended as JSON lines to "analytics.jsonl" in Application::persistentDataPath:
//   {"time":"2024-06-01T09:05:03.042Z","event":"use_hint","params":{}}
// Each line is written with one append and the file is closed again, so other readers see whole
// lines; a reader should still skip a last line that does not parse (a crash mid-write).
//
// Collection starts switched off: nothing is recorded until the game's start-up switches it on,
// so tools and tests that never start the services write no file. A file that cannot be written
// costs one "[analytics.write-failed]" line until a write succeeds again; the event is dropped
// and the game goes on. Main thread only.
class AnalyticsClient {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The process-wide instance the game logs through.
  static AnalyticsClient& Default();

  void SetCollectionEnabled(bool enabled) { enabled_ = enabled; }
  bool collectionEnabled() const { return enabled_; }

  void LogEvent(const std::string& name);
  void LogEvent(const std::string& name, const std::string& parameterName,
                const std::string& parameterValue);

  // The file the next event goes to.
  static std::string FilePath();

 private:
  void Append(const std::string& name, const std::string* parameterName,
              const std::string* parameterValue);

  bool enabled_ = false;
  bool failureReported_ = false;
};

}  // namespace engine
