/*
 * Prints log lines, passing each to an optional sink first, and remembers which keys were already
 * reported so that repeated faults stay quiet. The once-only loggers ask FirstReport and print
 * only when it answers true. The report table has a mutex of its own; the sink and the log switch
 * are plain globals outside it.
 */
#include "platform/core/debug.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {
bool g_enabled = true;
std::function<void(const std::string&)> g_sink;

void Emit(const std::string& line, FILE* out) {
  if (g_sink) g_sink(line);
  std::fprintf(out, "%s\n", line.c_str());
  // Flushed line by line, so output already printed is not lost in a buffer if the process aborts.
  std::fflush(out);
}
}  // namespace

void Debug::Log(const std::string& line) {
  if (g_enabled) Emit(line, stdout);
}
void Debug::LogWarning(const std::string& line) { Emit(line, stderr); }
void Debug::LogError(const std::string& line) { Emit(line, stderr); }
void Debug::SetLogEnabled(bool on) { g_enabled = on; }
bool Debug::logEnabled() { return g_enabled; }
void Debug::SetSink(std::function<void(const std::string&)> sink) { g_sink = std::move(sink); }

namespace {
// Reported keys with the state they were last reported with.
struct Reports {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> states;
};
Reports& TheReports() {
  // Built on first use, so a report made during static initialisation finds a ready table.
  static Reports reports;
  return reports;
}
}  // namespace

bool Debug::FirstReport(const std::string& key) {
  Reports& r = TheReports();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.states.try_emplace(key).second;
}

bool Debug::FirstReport(const std::string& key, const std::string& state) {
  Reports& r = TheReports();
  std::lock_guard<std::mutex> lock(r.mutex);
  // For one key, the states "5", "5", "7", "5" answer true, false, true, true: only the latest
  // state is remembered.
  auto [it, added] = r.states.try_emplace(key, state);
  if (added) return true;
  if (it->second == state) return false;
  it->second = state;
  return true;
}

void Debug::ForgetReports(const std::string& prefix) {
  Reports& r = TheReports();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.states, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

bool Debug::LogWarningOnce(const std::string& key, const std::string& line) {
  // FirstReport has released the mutex by the time the line is printed, so a sink may itself
  // report without deadlock.
  if (!FirstReport(key)) return false;
  LogWarning(line);
  return true;
}

bool Debug::LogErrorOnce(const std::string& key, const std::string& line) {
  if (!FirstReport(key)) return false;
  LogError(line);
  return true;
}

}  // namespace engine
