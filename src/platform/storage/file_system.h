#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Plain files, POSIX underneath. Every call answers success; on failure `error` (when given)
// gets a line naming the path and the system's reason.
class FileSystem {
 public:
  // The whole file. `out` is left as it was on failure (a missing file, a folder). Anything but
  // a regular file (a pipe, a device) is refused before it is opened, and the open never waits.
  // `spare`: bytes of capacity to keep past the text (for a parser that reads ahead).
  static bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr,
                       size_t spare = 0);

  // Replaces the file whole or not at all: the data goes to a temporary file in the same folder,
  // is flushed and synced to the disk, then renamed over the old file (which keeps its
  // permissions). On failure the old file is untouched and the temporary file removed; only a
  // crash between the write and the rename can leave a hidden ".<name>.tmp-*" behind.
  // Without `syncToDisk` (files that can be made again, such as caches) nothing waits for the
  // disk: a power cut may then leave the file empty, never half of one text and half another.
  static bool WriteFileAtomic(const std::string& path, const std::string& data,
                              std::string* error = nullptr, bool syncToDisk = true);

  // Creates the folder and its parents; true when it exists afterwards.
  static bool EnsureDirectory(const std::string& path, std::string* error = nullptr);
  static bool Exists(const std::string& path);

  // Renames a file that cannot be used to "<path>.broken-YYYYMMDD-HHMMSS" (local time, with "-2",
  // "-3"... when that name is taken) so that it is kept, never overwritten. Answers the new path,
  // or "" on failure.
  static std::string MoveAside(const std::string& path, std::string* error = nullptr);

  // Removes the temporary files that writes of `path` killed before their rename left behind;
  // a temporary file of a process still running (this one included) may be a write under way
  // and is kept. Answers how many were removed.
  static int RemoveStaleTemporaries(const std::string& path);
  // Keeps the `keep` newest files MoveAside made of `path` and removes the older ones. Answers
  // how many were removed.
  static int PruneSetAside(const std::string& path, int keep);
};

}  // namespace engine
