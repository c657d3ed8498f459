/*
 * Checks the list of pictures that make up a pack, then has PackBuilder write small packs into
 * temporary folders and judges them by the files and counters. Build works through the entries in
 * order up to a limit and can be repeated on the same folder, while EnsurePicture makes a single
 * picture on request and may be called from several threads. The layout tests write nothing; one
 * of them compares the list with the JSON catalogues in the source tree.
 */
#include "pack_builder.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace fs = std::filesystem;
using puzzle_assets::PackBuilder;
using puzzle_assets::PackEntry;

namespace {

void ExpectPicture(const fs::path& file, int size) {
  int w = 0, h = 0, channels = 0;
  // Asking for 3 channels makes the pixels RGB whatever the file holds, which the index arithmetic
  // below relies on.
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << file;
  EXPECT_EQ(w, size);
  EXPECT_EQ(h, size);
  // A real picture, not a flat fill: many distinct colours.
  std::set<int> colours;
  // Every 130th pixel is sampled, about 12,600 of them at 1280 by 1280. As 130 does not divide the
  // row length, the samples fall in varying columns.
  for (int i = 0; i < w * h; i += 130) {
    // Red, green and blue are packed into one number, so equal colours collapse into one entry of
    // the set.
    colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
  }
  stbi_image_free(pixels);
  EXPECT_GT(colours.size(), 200u) << file;
}

}  // namespace

TEST(PackLayout, DefaultEntriesFollowTheFolderAndNameScheme) {
  const std::vector<PackEntry> entries = puzzle_assets::DefaultPackEntries();
  // The months share one count whatever their length, which is why February is expected to have a
  // picture 31 below.
  ASSERT_EQ(entries.size(),
            puzzle_assets::PackCategories().size() * puzzle_assets::kPicturesPerCategory +
                12u * puzzle_assets::kPicturesPerMonth);
  EXPECT_EQ(puzzle_assets::PackCategories().size(), 17u);
  std::set<std::string> paths;
  std::set<std::pair<std::string, uint32_t>> looks;
  for (const PackEntry& e : entries) {
    EXPECT_TRUE(paths.insert(e.path).second) << "duplicate path " << e.path;
    // Style and seed together decide a picture, so a style may recur as long as its seed differs.
    EXPECT_TRUE(looks.insert({e.style, e.seed}).second) << "duplicate picture " << e.path;
  }
  EXPECT_TRUE(paths.count("GameAssets/Quarnival/quarnival/ArtAsset/ArtAsset_072_1280x1280.jpg"));
  // Numbering is three digits wide and starts at 001, so with 072 present and 073 absent this pins
  // the last number of a category.
  EXPECT_FALSE(paths.count("GameAssets/Quarnival/quarnival/ArtAsset/ArtAsset_073_1280x1280.jpg"));
  EXPECT_TRUE(
      paths.count("GameAssets/Quarnival/quarnival/MonthofYear/February/February_31_1280x1280.jpg"));
  // Removing "-Thumbnail" from a thumbnail path gives back the full-size path.
  const std::string thumb = puzzle_assets::ThumbnailPath(entries.front().path);
  EXPECT_EQ(thumb,
            "GameAssets/Quarnival/quarnival-Thumbnail/CityAsset/CityAsset_001_1280x1280.jpg");
  std::string full = thumb;
  // The suffix is 10 characters long.
  full.erase(full.find("-Thumbnail"), 10);
  EXPECT_EQ(full, entries.front().path);
  EXPECT_EQ(puzzle_assets::ThumbnailPath("elsewhere/a.jpg"), "");
}

// The catalogue's resources and the pack must agree: every link, with its folder and size token
// rewritten, names a picture the pack has.
TEST(PackLayout, EveryCatalogueLinkNamesAPackPicture) {
  std::set<std::string> pack;
  for (const PackEntry& e : puzzle_assets::DefaultPackEntries()) pack.insert(e.path);
  // The folder on the server is kept beside the file because the two do not follow the same
  // pattern for months.
  std::vector<std::pair<fs::path, std::string>> resources;  // file, folder on the server
  for (const std::string& category : puzzle_assets::PackCategories()) {
    resources.push_back({fs::path(PUZZLE_SOURCE_DIR) / "assets" / (category + ".json"), category});
  }
  // The catalogue files lie in "MonthOfYear" but the pack's folder is "MonthofYear", with a small
  // "o". The spellings must stay different on a file system that minds case.
  for (const std::string& month : puzzle_assets::PackMonths()) {
    resources.push_back({fs::path(PUZZLE_SOURCE_DIR) / "assets/MonthOfYear" / (month + ".json"),
                         "MonthofYear/" + month});
  }
  size_t links = 0;
  for (const auto& [file, folder] : resources) {
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const nlohmann::json document = nlohmann::json::parse(in);
    for (const auto& item : document.at("ImageLink")) {
      std::string name = item.at("link").get<std::string>();
      // Keeps what follows the last slash, so the host and folders of the link play no part; a
      // link without a slash is kept whole.
      name = name.substr(name.rfind('/') + 1);
      // "300x300" has 7 characters, so "CityAsset_001_300x300.jpg" becomes
      // "CityAsset_001_1280x1280.jpg". A name without that token makes replace throw, which fails
      // the test.
      name.replace(name.find("300x300"), 7, "1280x1280");
      EXPECT_TRUE(pack.count("GameAssets/Quarnival/quarnival/" + folder + "/" + name))
          << file << ": " << name;
      ++links;
    }
  }
  EXPECT_EQ(links, pack.size()) << "every pack picture is reachable from the catalogue";
}

TEST(PackBuilder, BuildsBothSizesAndResumesWithoutTouchingFiles) {
  engine::TempFolder tmp("puzzle_assets_build");
  const fs::path dir = tmp.path();
  // Three entries against a limit of two, so the last shows where the build stops. The second ends
  // in .png to check that the extension picks the format.
  const std::vector<PackEntry> entries = {
      {puzzle_assets::CategoryPicturePath("SpaceAsset", 1), "space", 7},
      {"GameAssets/Quarnival/quarnival/Test/lossless.png", "mosaic", 8},
      {puzzle_assets::MonthPicturePath("May", 3), "flowers", 9},
  };
  PackBuilder builder(dir, entries);
  const PackBuilder::Stats first = builder.Build(2);
  // The count is of entries, not files: two written entries leave four files.
  EXPECT_EQ(first.written, 2);
  EXPECT_EQ(first.failed, 0);
  EXPECT_FALSE(fs::exists(dir / entries[2].path)) << "--limit must stop the build";

  // The write times are kept to show later that a second run left the files alone.
  std::map<fs::path, fs::file_time_type> times;
  for (const auto& file : fs::recursive_directory_iterator(dir)) {
    if (file.is_regular_file()) times[file.path()] = file.last_write_time();
  }
  ASSERT_EQ(times.size(), 4u) << "a full-size picture and a thumbnail each, no temporary files";
  for (int i = 0; i < 2; ++i) {
    ExpectPicture(dir / entries[i].path, puzzle_assets::kFullSize);
    ExpectPicture(dir / puzzle_assets::ThumbnailPath(entries[i].path),
                  puzzle_assets::kThumbnailSize);
  }
  unsigned char magic[4] = {};
  FILE* png = std::fopen((dir / entries[1].path).c_str(), "rb");
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(std::fread(magic, 1, 4, png), 4u);
  std::fclose(png);
  // A PNG file starts with a non-text byte followed by "PNG", so the letter is at index 1.
  EXPECT_EQ(magic[1], 'P') << "a .png entry is written as PNG";

  const PackBuilder::Stats second = builder.Build(2);
  EXPECT_EQ(second.written, 0);
  // Skipped entries use up the limit as well. If they did not, this run would go on to write the
  // third entry.
  EXPECT_EQ(second.skipped, 2);
  for (const auto& [path, time] : times) EXPECT_EQ(fs::last_write_time(path), time) << path;

  // A lost thumbnail is made again, the full-size file left alone.
  fs::remove(dir / puzzle_assets::ThumbnailPath(entries[0].path));
  // Restoring just the thumbnail counts the entry as written, although its full-size file keeps
  // its old time.
  EXPECT_EQ(builder.Build(2).written, 1);
  EXPECT_TRUE(fs::exists(dir / puzzle_assets::ThumbnailPath(entries[0].path)));
  EXPECT_EQ(fs::last_write_time(dir / entries[0].path), times[dir / entries[0].path]);
}

TEST(PackBuilder, EnsurePictureMakesOnlyTheAskedEntry) {
  engine::TempFolder tmp("puzzle_assets_ensure");
  const fs::path dir = tmp.path();
  const std::vector<PackEntry> entries = {
      {puzzle_assets::CategoryPicturePath("FoodAsset", 1), "food", 1},
      {puzzle_assets::CategoryPicturePath("FoodAsset", 2), "food", 2},
  };
  PackBuilder builder(dir, entries);
  const std::string thumb = puzzle_assets::ThumbnailPath(entries[1].path);
  // Thumbnail paths are known as well as full-size ones, and being known does not require the
  // picture to exist yet.
  EXPECT_TRUE(builder.Knows(thumb));
  EXPECT_FALSE(
      builder.Knows("GameAssets/Quarnival/quarnival/FoodAsset/FoodAsset_003_1280x1280.jpg"));
  // A path outside the list is refused with false, even in a folder that the list uses.
  EXPECT_FALSE(builder.EnsurePicture("GameAssets/Quarnival/quarnival/FoodAsset/other.jpg"));

  // Asking for the thumbnail makes the full-size picture too, but leaves the other entry unmade.
  ASSERT_TRUE(builder.EnsurePicture(thumb));
  EXPECT_TRUE(fs::exists(dir / thumb));
  EXPECT_TRUE(fs::exists(dir / entries[1].path));
  EXPECT_FALSE(fs::exists(dir / entries[0].path));
}

TEST(PackBuilder, ConcurrentRequestsShareOneGenerationEachFromASmallPool) {
  engine::TempFolder tmp("puzzle_assets_pool");
  const fs::path dir = tmp.path();
  std::vector<PackEntry> entries;
  for (int n = 1; n <= 6; ++n)
    entries.push_back({puzzle_assets::CategoryPicturePath("SpaceAsset", n), "space", uint32_t(n)});
  PackBuilder builder(dir, entries);
  // Four requests for each picture, full size and thumbnail mixed, all at once.
  std::vector<std::thread> requests;
  // Atomic because the request threads add to it at the same time.
  std::atomic<int> failed{0};
  for (int round = 0; round < 4; ++round) {
    for (const PackEntry& e : entries) {
      // Even rounds ask for the full size and odd ones for the thumbnail, so each picture gets two
      // requests of either kind.
      const std::string path = round % 2 ? puzzle_assets::ThumbnailPath(e.path) : e.path;
      // The path is copied into the thread because it ends with this loop pass, whereas the
      // builder and the counter outlive the threads, which are joined below.
      requests.emplace_back([&builder, &failed, path] { failed += !builder.EnsurePicture(path); });
    }
  }
  for (std::thread& t : requests) t.join();
  EXPECT_EQ(failed.load(), 0);
  // 24 requests must lead to 6 generations: those that arrive while a picture is being made, or
  // after it is done, share the result.
  EXPECT_EQ(builder.generations(), int(entries.size()));
  EXPECT_GE(builder.peakOnDemand(), 1);
  // The peak is how many on-demand generations ran at once, and 24 simultaneous requests must not
  // push it above the pool's size.
  EXPECT_LE(builder.peakOnDemand(), PackBuilder::kOnDemandWorkers);
  for (const PackEntry& e : entries) ExpectPicture(dir / e.path, puzzle_assets::kFullSize);
}

TEST(PackBuilder, SampleOfThePackKeepsTheWholePackUnder600MB) {
  engine::TempFolder tmp("puzzle_assets_size");
  const fs::path dir = tmp.path();
  // Every 130th entry: a spread over categories, months and styles.
  const std::vector<PackEntry> all = puzzle_assets::DefaultPackEntries();
  std::vector<PackEntry> sample;
  for (size_t i = 0; i < all.size(); i += 130) sample.push_back(all[i]);
  PackBuilder builder(dir, sample);
  // Without a limit the whole sample is built, and a failed entry would make the file sizes below
  // meaningless.
  ASSERT_EQ(builder.Build().failed, 0);
  uintmax_t bytes = 0;
  for (const PackEntry& e : sample) {
    bytes +=
        fs::file_size(dir / e.path) + fs::file_size(dir / puzzle_assets::ThumbnailPath(e.path));
  }
  // The mean size of a sampled entry, both files together, is scaled up to the full list: a mean
  // of 300,000 bytes over 1,000 entries would come to 300 MB. Dividing first rounds down by less
  // than a byte per entry. The limit is in decimal megabytes.
  EXPECT_LT(bytes / sample.size() * all.size(), 600ull * 1000 * 1000);
}
