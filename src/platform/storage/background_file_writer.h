#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Writes whole files with FileSystem::WriteFileAtomic (creating their folder) on a thread of its
// own, so that syncing to the disk (milliseconds on a phone) never stalls a frame. Files are
// written in the order asked, and only a file's newest text matters: a text submitted while an
// older one for the same path still waits replaces it; one already being written completes. Results
// come back to the caller's thread through TakeResults. Destruction writes what waits.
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
  // The same, waiting no longer than `limit`: false when writes were still under way then.
  bool Flush(std::chrono::milliseconds limit);
  // The outcomes of finished writes, oldest first, since the last call. Cheap when there are
  // none, so it can be asked every frame.
  std::vector<Result> TakeResults();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread thread_;
  struct Pending {
    std::string path, data;
  };
  std::vector<Pending> pending_;  // oldest first, one per path
  bool busy_ = false;
  bool stopping_ = false;
  std::vector<Result> results_;
  std::atomic<bool> hasResults_{false};
};

}  // namespace engine
