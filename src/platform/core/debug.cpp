#include "platform/core/debug.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace engine {

namespace {
bool g_enabled = true;
std::function<void(const std::string&)> g_sink;

void Emit(const std::string& line, FILE* out) {
  if (g_sink) g_sink(line);
  std::fprintf(out, "%s\n", line.c_str());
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

bool Debug::FirstReport(const std::string& key) {
  static std::mutex mutex;
  static std::unordered_set<std::string> reported;
  std::lock_guard<std::mutex> lock(mutex);
  return reported.insert(key).second;
}

bool Debug::LogWarningOnce(const std::string& key, const std::string& line) {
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
