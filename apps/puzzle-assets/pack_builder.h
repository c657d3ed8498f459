#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// The picture pack: a static tree that any web server can serve.
//
// Layout (all paths relative to the pack root, '/' separated):
//   full size  GameAssets/Quarnival/quarnival/{folder}/{file}            1280 x 1280
//   thumbnail  GameAssets/Quarnival/quarnival-Thumbnail/{folder}/{file}  320 x 320
// {folder} is a category name ("CityAsset", ...) or "MonthofYear/{month}" ("MonthofYear/March").
// {file} is "{category}_{nnn}_1280x1280.jpg" (001 to 072) or "{month}_{dd}_1280x1280.jpg" (01
// to 31), the catalogue's "..._300x300.jpg" names as its link rewrite turns them. The thumbnail
// keeps the full-size file name, so a catalogue link written for the "300x300" source names and
// rewritten to "1280x1280" finds its file in both folders, and removing
// "-Thumbnail" from a thumbnail path gives the full-size path. CategoryPicturePath and
// MonthPicturePath are the one place these names are made.
namespace puzzle_assets {

inline constexpr int kFullSize = 1280;
inline constexpr int kThumbnailSize = 320;
inline constexpr int kPicturesPerCategory = 72;
inline constexpr int kPicturesPerMonth = 31;

struct PackEntry {
  std::string path;  // the full-size picture, relative to the pack root; .jpg or .png
  std::string style;
  uint32_t seed = 0;
};

const std::vector<std::string>& PackCategories();
const std::vector<std::string>& PackMonths();  // "January" to "December"
std::string CategoryPicturePath(const std::string& category, int n);
std::string MonthPicturePath(const std::string& month, int day);
// The thumbnail path of a full-size path; empty when the path is not in the full-size tree.
std::string ThumbnailPath(const std::string& fullPath);

// Every category's and every month's pictures, each a distinct (style, seed).
std::vector<PackEntry> DefaultPackEntries();

// Builds the pack's files. Thread-safe: the server asks for pictures from its worker threads
// while a build may be running; one picture is never generated twice at once, and concurrent
// requests for it wait for that one generation. Pictures made on demand are made by a pool of
// kOnDemandWorkers threads of its own (each picture takes some 20 MB while it is made), so a
// burst of requests costs time, not memory. Files are written to a temporary name and renamed, so
// a reader never sees half a picture and an interrupted build resumes by skipping the files
// already there.
class PackBuilder {
 public:
  static constexpr int kOnDemandWorkers = 2;

  PackBuilder(std::filesystem::path root, std::vector<PackEntry> entries);
  // Waits for the pictures being made on demand.
  ~PackBuilder();
  PackBuilder(const PackBuilder&) = delete;
  PackBuilder& operator=(const PackBuilder&) = delete;

  struct Stats {
    int written = 0;  // pictures (full size and thumbnail) generated
    int skipped = 0;  // pictures whose two files were already there
    int failed = 0;
  };
  // The first `limit` entries (all by default).
  Stats Build(size_t limit = SIZE_MAX);

  // Whether a relative path (full size or thumbnail) belongs to one of the entries.
  bool Knows(const std::string& relativePath) const;
  // Makes sure both files of the entry owning relativePath exist. False for an unknown path or a
  // failed write.
  bool EnsurePicture(const std::string& relativePath);

  // Pictures generated so far (an entry's two files count once), and the most generated at once
  // for EnsurePicture.
  int generations() const;
  int peakOnDemand() const;

  const std::filesystem::path& root() const { return root_; }
  const std::vector<PackEntry>& entries() const { return entries_; }

 private:
  enum class Outcome { kPresent, kWritten, kFailed };
  Outcome EnsureEntry(size_t index, bool onDemand);
  bool Generate(size_t index);  // makes and writes both files, without the lock
  void Work();                  // a thread of the on-demand pool
  long FindEntry(const std::string& relativePath) const;

  std::filesystem::path root_;
  std::vector<PackEntry> entries_;
  std::unordered_map<std::string, size_t> byPath_;  // full-size and thumbnail paths
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::set<size_t> inProgress_;
  std::condition_variable work_;
  std::deque<size_t> queue_;       // on-demand entries waiting for the pool
  std::map<size_t, bool> lastOk_;  // the latest on-demand outcome per entry
  std::vector<std::thread> workers_;
  bool stopping_ = false;
  int onDemand_ = 0;  // on-demand generations running
  int peakOnDemand_ = 0;
  int generations_ = 0;
};

}  // namespace puzzle_assets
