/*
 * Queues whole-file writes and carries them out one at a time on a thread that the first Submit
 * starts. One mutex guards the queue, the flags and the results; Run lets go of it during disk
 * work, so Submit does not wait for the disk. The worker signals idle_ when the queue is empty,
 * and outcomes gather until TakeResults.
 */
#include "platform/storage/background_file_writer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/storage/file_system.h"

namespace engine {

BackgroundFileWriter::~BackgroundFileWriter() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or the worker could miss the wake between testing the flag and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundFileWriter::Submit(std::string path, std::string data) {
  {
    std::lock_guard lock(mutex_);
    auto same = std::find_if(pending_.begin(), pending_.end(),
                             [&](const Pending& p) { return p.path == path; });
    // The newer text keeps the older one's place in the queue. A path being written has already
    // left pending_, so its new text becomes a fresh entry.
    if (same != pending_.end())
      same->data = std::move(data);
    else
      pending_.push_back({std::move(path), std::move(data)});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  // busy_ counts too: the queue is already empty while the last file is being written.
  idle_.wait(lock, [&] { return pending_.empty() && !busy_; });
}

bool BackgroundFileWriter::Flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return pending_.empty() && !busy_; });
}

std::vector<BackgroundFileWriter::Result> BackgroundFileWriter::TakeResults() {
  // Skips the mutex when there is nothing to take; a result that arrives just after is found by
  // the next call.
  if (!hasResults_.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(mutex_);
  hasResults_.store(false, std::memory_order_relaxed);
  return std::exchange(results_, {});
}

void BackgroundFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !pending_.empty() || stopping_; });
    // What waits is written even when stopping: it is the newest text.
    if (pending_.empty()) return;
    Result result;
    result.path = std::move(pending_.front().path);
    std::string data = std::move(pending_.front().data);
    pending_.erase(pending_.begin());
    busy_ = true;
    lock.unlock();
    result.ok = FileSystem::EnsureDirectory(
                    std::filesystem::path(result.path).parent_path().string(), &result.error) &&
                FileSystem::WriteFileAtomic(result.path, data, &result.error);
    data = {};
    lock.lock();
    busy_ = false;
    results_.push_back(std::move(result));
    hasResults_.store(true, std::memory_order_release);
    if (pending_.empty()) idle_.notify_all();
  }
}

}  // namespace engine
