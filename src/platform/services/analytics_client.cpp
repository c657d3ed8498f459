/*
 * Turns each logged event into one JSON line, then writes it, keeps it in memory or drops it,
 * depending on the enabled and holding flags. Both LogEvent forms go through Append, which builds
 * the line and picks the path. SetCollectionEnabled later settles the held lines, passing them to
 * Write in the order they were logged. Write opens and closes the file anew for each line.
 */
#include "platform/services/analytics_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/services/utc_time.h"
#include "platform/storage/file_system.h"

namespace engine {

namespace {
// One write of the whole line, so appends from elsewhere never interleave within it.
bool AppendLine(const std::string& path, const std::string& line, std::string* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // A short write carries on where it stopped: if 60 of 100 bytes went out, done is 60 and the
  // next call sends the last 40.
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could spin without progress; errno is not set
    // then, so EIO stands in.
    if (n <= 0) {
      *error = path + ": " + std::strerror(n < 0 ? errno : EIO);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
}  // namespace

AnalyticsClient& AnalyticsClient::Default() {
  static AnalyticsClient instance;
  return instance;
}

std::string AnalyticsClient::FilePath() {
  return Application::persistentDataPath + "/" + kFileName;
}

void AnalyticsClient::SetCollectionEnabled(bool enabled) {
  enabled_ = enabled;
  holding_ = false;
  overflowReported_ = false;
  // Held lines already carry the time they were logged. When collection is switched off they
  // vanish with this local vector.
  std::vector<std::string> held = std::move(held_);
  held_.clear();
  if (enabled)
    for (const std::string& line : held) Write(line);
}

void AnalyticsClient::HoldEvents() {
  if (!enabled_) holding_ = true;
}

void AnalyticsClient::LogEvent(const std::string& name) { Append(name, nullptr, nullptr); }

void AnalyticsClient::LogEvent(const std::string& name, const std::string& parameterName,
                               const std::string& parameterValue) {
  Append(name, &parameterName, &parameterValue);
}

void AnalyticsClient::Append(const std::string& name, const std::string* parameterName,
                             const std::string* parameterValue) {
  if (!enabled_ && !holding_) return;
  nlohmann::json params = nlohmann::json::object();
  if (parameterName) params[*parameterName] = *parameterValue;
  nlohmann::json record = {{"time", FormatUtcTime(std::chrono::system_clock::now())},
                           {"event", name},
                           {"params", std::move(params)}};
  // Invalid UTF-8 is replaced rather than thrown on: an event is never worth a crash.
  std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (enabled_) {
    Write(line);
    return;
  }
  // The oldest events win: with 1000 held, the next is dropped, and the warning comes once until
  // SetCollectionEnabled clears its flag.
  if (held_.size() < kMaxHeld) {
    held_.push_back(std::move(line));
  } else if (!overflowReported_) {
    overflowReported_ = true;
    Debug::LogWarning("[analytics.held-full] " + std::to_string(kMaxHeld) +
                      " events wait for the services' start-up; later ones are dropped");
  }
}

void AnalyticsClient::Write(const std::string& line) {
  std::string error;
  // The directory comes first because O_CREAT makes the file but not its parents.
  bool ok = FileSystem::EnsureDirectory(Application::persistentDataPath, &error) &&
            AppendLine(FilePath(), line, &error);
  if (ok) {
    // Arms the warning again: two failures, a success and another failure give two warnings.
    failureReported_ = false;
    return;
  }
  if (failureReported_) return;
  failureReported_ = true;
  Debug::LogWarning("[analytics.write-failed] " + error + "; events are dropped until a write " +
                    "succeeds");
}

}  // namespace engine
