#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Writes whole files with FileSystem::WriteFileAtomic on a thread of its own, so that syncing to
// the disk (milliseconds on a phone) never stalls a frame. Only the newest text matters: a text
// submitted while an older one still waits replaces it; one already being written completes.
// Results come back to the caller's thread through TakeResults. Destruction writes what waits.
class BackgroundFileWriter {
 public:
  struct Result {
    std::string path;
    bool ok = false;
    std::string error;  // the line FileSystem gave when !ok
  };

  BackgroundFileWriter() = default;
  BackgroundFileWriter(const BackgroundFileWriter&) = delete;
  BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;
  ~BackgroundFileWriter();

  void Submit(std::string path, std::string data);
  // Returns once everything submitted is on the disk (or has failed).
  void Flush();
  // The outcomes of finished writes, oldest first, since the last call.
  std::vector<Result> TakeResults();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread thread_;
  bool hasPending_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  std::string pendingPath_;
  std::string pendingData_;
  std::vector<Result> results_;
};

}  // namespace engine
