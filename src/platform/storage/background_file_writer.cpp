#include "platform/storage/background_file_writer.h"

#include <utility>

#include "platform/storage/file_system.h"

namespace engine {

BackgroundFileWriter::~BackgroundFileWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundFileWriter::Submit(std::string path, std::string data) {
  {
    std::lock_guard lock(mutex_);
    pendingPath_ = std::move(path);
    pendingData_ = std::move(data);
    hasPending_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return !hasPending_ && !busy_; });
}

std::vector<BackgroundFileWriter::Result> BackgroundFileWriter::TakeResults() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

void BackgroundFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return hasPending_ || stopping_; });
    // What waits is written even when stopping: it is the newest save.
    if (!hasPending_) return;
    Result result;
    result.path = std::move(pendingPath_);
    std::string data = std::move(pendingData_);
    hasPending_ = false;
    busy_ = true;
    lock.unlock();
    result.ok = FileSystem::WriteFileAtomic(result.path, data, &result.error);
    data = {};
    lock.lock();
    busy_ = false;
    results_.push_back(std::move(result));
    if (!hasPending_) idle_.notify_all();
  }
}

}  // namespace engine
