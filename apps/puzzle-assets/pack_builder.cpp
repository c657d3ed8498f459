/*
 * Generates pictures with their thumbnails and keeps a map from both paths to the entry that owns
 * them. Build() and EnsurePicture() both go through EnsureEntry(), which claims an entry in
 * inProgress_ under the mutex, checks the disk and has Generate() do the slow work without the
 * lock. A bulk build generates on its own threads, while a request queues the index for the
 * on-demand pool and waits on done_. The files on disk are the record of what is finished, so
 * nothing has to be loaded at the start.
 */
#include "pack_builder.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "picture_gen/picture_gen.h"

namespace puzzle_assets {
namespace {

// Both roots end with a slash, so ThumbnailPath() can swap one for the other and keep the rest of
// the path.
constexpr const char* kFullRoot = "GameAssets/Quarnival/quarnival/";
constexpr const char* kThumbRoot = "GameAssets/Quarnival/quarnival-Thumbnail/";
// At quality 75 a 1280 picture averages about 280 KB (the busiest styles 410 KB), so the ~1,560
// pictures with their thumbnails come to about 480 MB; PNG would take several GB.
constexpr int kJpegQuality = 75;

// Each category leans on two styles so that its pictures look alike among themselves and unlike
// the other categories'.
struct CategoryLook {
  const char* name;
  const char* styles[2];
};
constexpr CategoryLook kCategories[] = {
    {"CityAsset", {"city", "mosaic"}},
    {"NatureAsset", {"landscape", "flowers"}},
    {"FlowerAsset", {"flowers", "butterflies"}},
    {"FoodAsset", {"food", "quilt"}},
    {"AnimalAsset", {"butterflies", "underwater"}},
    {"MacroAsset", {"underwater", "kaleidoscope"}},
    {"ArtAsset", {"abstract", "mosaic"}},
    {"AnimeAsset", {"landscape", "kaleidoscope"}},
    {"LoveAsset", {"flowers", "quilt"}},
    {"FantasyAsset", {"space", "kaleidoscope"}},
    {"MusicAsset", {"abstract", "quilt"}},
    {"HolidaysAsset", {"quilt", "food"}},
    {"MinimalismAsset", {"mosaic", "abstract"}},
    {"SmilesAsset", {"kaleidoscope", "butterflies"}},
    {"SpaceAsset", {"space", "abstract"}},
    {"SportAsset", {"ocean", "city"}},
    {"WordAsset", {"mosaic", "quilt"}},
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Area average: every source pixel counts, so thin lines survive the reduction.
picgen::Image Shrink(const picgen::Image& src, int size) {
  picgen::Image out;
  out.width = out.height = size;
  out.rgb.resize(size_t(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    // Source rows y0 up to but not including y1 feed output row y. From 1280 to 320, row 1 takes
    // rows 4 to 7. The max keeps at least one row when the target is larger than the source, so n
    // below is never 0.
    const int y0 = y * src.height / size, y1 = std::max(y0 + 1, (y + 1) * src.height / size);
    for (int x = 0; x < size; ++x) {
      const int x0 = x * src.width / size, x1 = std::max(x0 + 1, (x + 1) * src.width / size);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = &src.rgb[(size_t(sy) * src.width + x0) * 3];
        for (int sx = x0; sx < x1; ++sx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const unsigned n = unsigned((y1 - y0) * (x1 - x0));
      uint8_t* q = &out.rgb[(size_t(y) * size + x) * 3];
      // Adding n / 2 rounds to the nearest value: a sum of 40 over 16 pixels gives 48 / 16 = 3,
      // where plain division would give 2.
      for (int c = 0; c < 3; ++c) q[c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return out;
}

bool WriteImage(const picgen::Image& image, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return false;
  static std::atomic<unsigned> counter{0};
  // The temporary file sits in the target's own folder, so the rename stays within one file
  // system. The process id and the counter keep other processes and threads from writing to the
  // same name.
  const std::filesystem::path temp =
      path.string() + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  bool ok;
  // The format follows the final path, since the temporary name no longer ends in the extension.
  if (EndsWith(path.string(), ".png")) {
    ok = picgen::WritePng(image, temp.string());
  } else {
    ok = stbi_write_jpg(temp.c_str(), image.width, image.height, 3, image.rgb.data(),
                        kJpegQuality) != 0;
  }
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    // Reuses ec, so the reason for the failure is gone after this; the caller learns only that it
    // failed.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

const std::vector<std::string>& PackCategories() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const CategoryLook& c : kCategories) v.push_back(c.name);
    return v;
  }();
  return names;
}

const std::vector<std::string>& PackMonths() {
  static const std::vector<std::string> months = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
  return months;
}

namespace {

// "{prefix}_{number, zero-padded to width}_1280x1280.jpg": the catalogue's source names with the
// size token the link rewrite puts in.
std::string PictureFileName(const std::string& prefix, int number, int width) {
  char digits[16];
  // The star takes the width from the arguments: number 7 gives "007" with width 3 and "07" with
  // width 2.
  std::snprintf(digits, sizeof digits, "%0*d", width, number);
  return prefix + "_" + digits + "_1280x1280.jpg";
}

}  // namespace

std::string CategoryPicturePath(const std::string& category, int n) {
  return std::string(kFullRoot) + category + "/" + PictureFileName(category, n, 3);
}

std::string MonthPicturePath(const std::string& month, int day) {
  return std::string(kFullRoot) + "MonthofYear/" + month + "/" + PictureFileName(month, day, 2);
}

std::string ThumbnailPath(const std::string& fullPath) {
  const std::string root = kFullRoot;
  if (fullPath.compare(0, root.size(), root) != 0) return {};
  return kThumbRoot + fullPath.substr(root.size());
}

std::vector<PackEntry> DefaultPackEntries() {
  std::vector<PackEntry> entries;
  // Seeds are numbered across the whole pack so no two pictures share a (style, seed).
  uint32_t seed = 1;
  for (const CategoryLook& c : kCategories) {
    for (int n = 1; n <= kPicturesPerCategory; ++n) {
      // The index n % 2 alternates the two styles, beginning with the second: CityAsset_001 is
      // "mosaic" and CityAsset_002 is "city". The order and the seeds decide what each file shows,
      // so inserting a category shifts the pictures of all that follow.
      entries.push_back({CategoryPicturePath(c.name, n), c.styles[n % 2], seed++});
    }
  }
  const std::vector<std::string> styles = picgen::Styles();
  for (const std::string& month : PackMonths()) {
    for (int day = 1; day <= kPicturesPerMonth; ++day) {
      // Seeds run on from the categories: 17 * 72 = 1224 are used, so January_01 gets 1225. Each
      // month has 31 pictures, February too. Consecutive seeds step through the styles in turn.
      entries.push_back({MonthPicturePath(month, day), styles[seed % styles.size()], seed});
      ++seed;
    }
  }
  return entries;
}

PackBuilder::PackBuilder(std::filesystem::path root, std::vector<PackEntry> entries)
    : root_(std::move(root)), entries_(std::move(entries)) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // If two entries name the same path, lookups find the later one.
    byPath_[entries_[i].path] = i;
    const std::string thumb = ThumbnailPath(entries_[i].path);
    if (thumb.empty()) {
      // An entry without a thumbnail path would have only one of its two files, so it is refused
      // here, before any work starts.
      throw std::invalid_argument("pack entry outside the full-size tree: " + entries_[i].path);
    }
    byPath_[thumb] = i;
  }
}

long PackBuilder::FindEntry(const std::string& relativePath) const {
  const auto it = byPath_.find(relativePath);
  return it == byPath_.end() ? -1 : long(it->second);
}

bool PackBuilder::Knows(const std::string& relativePath) const {
  return FindEntry(relativePath) >= 0;
}

bool PackBuilder::EnsurePicture(const std::string& relativePath) {
  const long index = FindEntry(relativePath);
  // A picture that was already there counts as success, just like one made now.
  return index >= 0 && EnsureEntry(size_t(index), true) != Outcome::kFailed;
}

int PackBuilder::generations() const {
  std::lock_guard lock(mutex_);
  return generations_;
}

int PackBuilder::peakOnDemand() const {
  std::lock_guard lock(mutex_);
  return peakOnDemand_;
}

PackBuilder::~PackBuilder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The pool threads finish what is still queued before they return, so the joins may take as long
  // as those pictures.
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
}

// Renders the picture once and writes whichever of the two files is missing, so a lost thumbnail
// costs a full rendering but leaves the full-size file alone. If the full-size write fails, the
// thumbnail is not tried. The caller must have put the index in inProgress_.
bool PackBuilder::Generate(size_t index) {
  const PackEntry& entry = entries_[index];
  const std::filesystem::path full = root_ / entry.path;
  const std::filesystem::path thumb = root_ / ThumbnailPath(entry.path);
  try {
    const picgen::Image image = picgen::Generate(entry.style, entry.seed, kFullSize);
    std::error_code ec;
    return (std::filesystem::is_regular_file(full, ec) || WriteImage(image, full)) &&
           (std::filesystem::is_regular_file(thumb, ec) ||
            WriteImage(Shrink(image, kThumbnailSize), thumb));
  } catch (const std::exception& e) {
    // An exception leaving a pool or build thread would end the process, so it becomes a failed
    // entry.
    std::fprintf(stderr, "puzzle-assets: %s: %s\n", entry.path.c_str(), e.what());
    return false;
  }
}

void PackBuilder::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    const size_t index = queue_.front();
    queue_.pop_front();
    // Counted while the lock is still held, so the peak is the true number of pool threads
    // generating at one time.
    peakOnDemand_ = std::max(peakOnDemand_, ++onDemand_);
    lock.unlock();
    const bool ok = Generate(index);
    lock.lock();
    --onDemand_;
    // The outcome is stored before the index leaves inProgress_, all under one lock, so the
    // request that wakes finds it.
    lastOk_[index] = ok;
    inProgress_.erase(index);
    // Waiters for different entries share done_, so all are woken and each checks its own index.
    done_.notify_all();
  }
}

PackBuilder::Outcome PackBuilder::EnsureEntry(size_t index, bool onDemand) {
  const PackEntry& entry = entries_[index];
  const std::filesystem::path full = root_ / entry.path;
  const std::filesystem::path thumb = root_ / ThumbnailPath(entry.path);
  std::unique_lock lock(mutex_);
  // Someone making this picture: wait for it and share the result.
  done_.wait(lock, [&] { return inProgress_.count(index) == 0; });
  std::error_code ec;
  // Checked under the lock and after the wait: a caller that waited for a success finds both files
  // and reports kPresent, and after a failure it makes its own attempt.
  if (std::filesystem::is_regular_file(full, ec) && std::filesystem::is_regular_file(thumb, ec)) {
    return Outcome::kPresent;
  }
  // From here until the erase this thread's claim holds, so others asking for the entry wait even
  // while the mutex is free.
  inProgress_.insert(index);
  // Counted at the start, so attempts that fail are included.
  ++generations_;
  bool ok;
  if (onDemand) {
    // Made by the pool's own threads: their few heaps take the big buffers, not those of every
    // connection thread that asks.
    queue_.push_back(index);
    // The pool grows by one thread per request until it has kOnDemandWorkers, and a builder used
    // only for Build() starts none.
    if (workers_.size() < size_t(kOnDemandWorkers)) workers_.emplace_back([this] { Work(); });
    work_.notify_one();
    // Waiting releases the mutex, which the pool thread needs to take the job and to report back.
    done_.wait(lock, [&] { return inProgress_.count(index) == 0; });
    ok = lastOk_[index];
  } else {
    lock.unlock();
    // A bulk build already has its own threads, so the picture is made right here, and the mutex
    // is free meanwhile for other entries.
    ok = Generate(index);
    lock.lock();
    inProgress_.erase(index);
    done_.notify_all();
  }
  return ok ? Outcome::kWritten : Outcome::kFailed;
}

PackBuilder::Stats PackBuilder::Build(size_t limit) {
  const size_t count = std::min(limit, entries_.size());
  std::atomic<size_t> next{0};
  std::atomic<int> written{0}, skipped{0}, failed{0};
  auto work = [&] {
    // The shared counter hands each index to one thread, so a slow picture does not hold up the
    // rest. Each thread ends when it draws an index of count or more.
    for (size_t i = next++; i < count; i = next++) {
      switch (EnsureEntry(i, false)) {
        case Outcome::kPresent:
          ++skipped;
          break;
        case Outcome::kWritten:
          ++written;
          break;
        case Outcome::kFailed:
          ++failed;
          std::fprintf(stderr, "puzzle-assets: could not write %s\n", entries_[i].path.c_str());
          break;
      }
    }
  };
  // Entries are independent; one worker per core.
  std::vector<std::thread> workers;
  // hardware_concurrency() may return 0 when the number of cores is unknown.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Starts at 1 because the calling thread does its share through work() below.
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  // The threads use this function's local counters by reference, so they must all end before the
  // totals are read and the locals disappear.
  for (std::thread& w : workers) w.join();
  return {written.load(), skipped.load(), failed.load()};
}

}  // namespace puzzle_assets
