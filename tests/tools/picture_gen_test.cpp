/*
 * Checks the picture generator's output both as exact bytes and as material fit to cut into a
 * jigsaw. The helpers reduce an Image to a few numbers: Luma feeds BlockStdDev, which together
 * with BlockDifference feeds MeasureDetail, while LayoutDifference compares two whole pictures.
 * Several tests loop over picgen::Styles(), so a newly listed style is held to the same limits.
 * The PNG tests write to the system's temp folder, and the round trip reads its file back through
 * stb_image.
 */
#include "picture_gen/picture_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// The reader is private to this test so it cannot clash with the engine's copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using picgen::Image;

// Rows are packed without padding, three bytes to a pixel. The weights add up to 1, so the result
// stays on the 0 to 255 scale of the bytes.
float Luma(const Image& img, int x, int y) {
  const uint8_t* p = &img.rgb[(size_t(y) * img.width + x) * 3];
  return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Per-channel mean absolute difference between two equally sized blocks.
double BlockDifference(const Image& img, int ax, int ay, int bx, int by, int block) {
  double sum = 0;
  for (int y = 0; y < block; ++y) {
    for (int x = 0; x < block; ++x) {
      for (int k = 0; k < 3; ++k) {
        sum += std::abs(int(img.rgb[(size_t(ay + y) * img.width + ax + x) * 3 + k]) -
                        int(img.rgb[(size_t(by + y) * img.width + bx + x) * 3 + k]));
      }
    }
  }
  // Dividing by pixels times channels gives byte levels, so one threshold serves any block size: a
  // 16 x 16 block divides by 768.
  return sum / (block * block * 3);
}

// Works in one pass as the root of the mean square less the squared mean. Half the pixels at 10
// and half at 14 give 148 - 144 = 4, so a deviation of 2.
double BlockStdDev(const Image& img, int x0, int y0, int block) {
  double sum = 0, sq = 0;
  for (int y = y0; y < y0 + block; ++y) {
    for (int x = x0; x < x0 + block; ++x) {
      const double l = Luma(img, x, y);
      sum += l;
      sq += l * l;
    }
  }
  const double n = double(block) * block;
  // Rounding can take a flat block's variance a hair below zero, and the root of that would be
  // NaN, hence the clamp.
  return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
}

// Minima rather than averages, so a single dull window is enough to fail a picture. The huge
// starting values give way to the first window measured.
struct Detail {
  double minStdDev = 1e9;         // least busy block
  double minNeighbourDiff = 1e9;  // most alike pair of adjacent blocks
};

// Splits the picture into 20 x 20 windows, the size a jigsaw cell would cover.
Detail MeasureDetail(const Image& img) {
  // The width sets the block for both directions, so the picture must be square and at least 20
  // pixels wide. Pixels left over by the division, at the right and bottom, are not measured.
  const int block = img.width / 20;
  Detail d;
  for (int by = 0; by < 20; ++by) {
    for (int bx = 0; bx < 20; ++bx) {
      d.minStdDev = std::min(d.minStdDev, BlockStdDev(img, bx * block, by * block, block));
      // Looking only right and down measures each adjacent pair once, and the bound keeps the last
      // column from reading past the row.
      if (bx + 1 < 20) {
        d.minNeighbourDiff = std::min(
            d.minNeighbourDiff,
            BlockDifference(img, bx * block, by * block, (bx + 1) * block, by * block, block));
      }
      if (by + 1 < 20) {
        d.minNeighbourDiff = std::min(
            d.minNeighbourDiff,
            BlockDifference(img, bx * block, by * block, bx * block, (by + 1) * block, block));
      }
    }
  }
  return d;
}

// Mean difference of 8 x 8 averaged cells: insensitive to the per-pixel grain, so it measures
// whether two pictures differ in content rather than in noise.
double LayoutDifference(const Image& a, const Image& b) {
  // Both pictures must be squares of the same size, since a's width sets the cells for the two of
  // them. At 160 pixels a cell is 20 x 20, so each mean covers 400 pixels.
  const int cells = 8, cell = a.width / cells;
  double total = 0;
  for (int cy = 0; cy < cells; ++cy) {
    for (int cx = 0; cx < cells; ++cx) {
      for (int k = 0; k < 3; ++k) {
        double ma = 0, mb = 0;
        for (int y = cy * cell; y < (cy + 1) * cell; ++y) {
          for (int x = cx * cell; x < (cx + 1) * cell; ++x) {
            ma += a.rgb[(size_t(y) * a.width + x) * 3 + k];
            mb += b.rgb[(size_t(y) * b.width + x) * 3 + k];
          }
        }
        // The difference is taken after summing, so grain of opposite sign cancels within a cell.
        // Taking it pixel by pixel would count the grain as content.
        total += std::abs(ma - mb) / (cell * cell);
      }
    }
  }
  return total / (cells * cells * 3);
}

TEST(PictureGenTest, OffersSeveralDistinctStyles) {
  const std::vector<std::string> styles = picgen::Styles();
  EXPECT_GE(styles.size(), 8u);
  // A set drops repeats, so equal sizes mean that no name is listed twice.
  EXPECT_EQ(std::set<std::string>(styles.begin(), styles.end()).size(), styles.size());
  EXPECT_NE(std::find(styles.begin(), styles.end(), "landscape"), styles.end());
}

// The capitalised name shows that styles are matched by exact case, and 15 sits just under the
// smallest size accepted, 16.
TEST(PictureGenTest, RejectsUnknownStylesAndTinySizes) {
  EXPECT_THROW(picgen::Generate("no-such-style", 1, 64), std::invalid_argument);
  EXPECT_THROW(picgen::Generate("", 1, 64), std::invalid_argument);
  EXPECT_THROW(picgen::Generate("Landscape", 1, 64), std::invalid_argument);
  for (int size : {15, 1, 0, -16}) {
    EXPECT_THROW(picgen::Generate("landscape", 1, size), std::invalid_argument) << size;
  }
  const Image smallest = picgen::Generate("mosaic", 1, 16);
  EXPECT_EQ(smallest.width, 16);
  EXPECT_EQ(smallest.height, 16);
  EXPECT_EQ(smallest.rgb.size(), 16u * 16u * 3u);
}

// Compares bytes exactly. Canvas::ToImage spreads rows over threads, so this also catches a result
// that depends on how they are scheduled.
TEST(PictureGenTest, SameStyleAndSeedGiveTheSamePicture) {
  for (const std::string& style : picgen::Styles()) {
    const Image a = picgen::Generate(style, 1234, 96);
    const Image b = picgen::Generate(style, 1234, 96);
    ASSERT_EQ(a.rgb.size(), 96u * 96u * 3u) << style;
    EXPECT_TRUE(a.rgb == b.rgb) << style;
  }
}

TEST(PictureGenTest, DifferentSeedsGiveVisiblyDifferentPictures) {
  for (const std::string& style : picgen::Styles()) {
    const Image a = picgen::Generate(style, 1, 160);
    // Neighbouring seeds as well as distant ones: the catalogue uses runs of seeds.
    for (uint32_t other : {2u, 3u, 977u}) {
      const Image b = picgen::Generate(style, other, 160);
      EXPECT_GT(LayoutDifference(a, b), 5.0) << style << " seeds 1 and " << other;
    }
  }
}

TEST(PictureGenTest, EveryJigsawSizedWindowIsBusyAndUnlikeItsNeighbours) {
  for (const std::string& style : picgen::Styles()) {
    for (uint32_t seed : {5u, 6u}) {
      const Image img = picgen::Generate(style, seed, 320);
      const Detail d = MeasureDetail(img);
      EXPECT_GT(d.minStdDev, 2.0) << style << " seed " << seed << " has a flat window";
      EXPECT_GT(d.minNeighbourDiff, 2.2)
          << style << " seed " << seed << " has two look-alike neighbouring windows";
    }
  }
}

TEST(PictureGenTest, DefaultPictureIsFullSizeAndDetailed) {
  const Image img = picgen::GenerateDefault();
  // These are assertions because the measurements below index the buffer by these dimensions.
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 1280);
  ASSERT_EQ(img.rgb.size(), 1280u * 1280u * 3u);
  const Detail d = MeasureDetail(img);  // 64 x 64 windows
  EXPECT_GT(d.minStdDev, 4.0);
  EXPECT_GT(d.minNeighbourDiff, 4.0);
  // Colourful: a good share of pixels are clearly saturated.
  size_t saturated = 0;
  for (size_t i = 0; i < img.rgb.size(); i += 3) {
    const int hi = std::max({img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]});
    const int lo = std::min({img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]});
    // The comparison adds 0 or 1, counting pixels whose strongest and weakest channels lie more
    // than 60 levels apart.
    saturated += hi - lo > 60;
  }
  // Bytes / 3 is the pixel count, so more than a quarter of the pixels, 409600 here, must be
  // saturated.
  EXPECT_GT(saturated, img.rgb.size() / 3 / 4);
}

TEST(PictureGenTest, PngRoundTripKeepsEveryPixel) {
  const Image img = picgen::Generate("flowers", 99, 80);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "picture_gen_round_trip_test.png";
  ASSERT_TRUE(picgen::WritePng(img, path.string()));
  int w = 0, h = 0, channels = 0;
  // The last argument asks for three channels in the data, while `channels` reports what the file
  // itself holds, so the check for 3 below shows that no alpha was written.
  stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, img.width);
  EXPECT_EQ(h, img.height);
  EXPECT_EQ(channels, 3);
  EXPECT_TRUE(std::equal(img.rgb.begin(), img.rgb.end(), data));
  stbi_image_free(data);
  std::filesystem::remove(path);
}

TEST(PictureGenTest, WritePngRefusesBrokenImagesAndPaths) {
  Image empty;
  EXPECT_FALSE(
      picgen::WritePng(empty, (std::filesystem::temp_directory_path() / "x.png").string()));
  Image truncated = picgen::Generate("quilt", 1, 16);
  // Drops one pixel: the dimensions still promise 16 x 16 x 3 = 768 bytes, but only 765 remain.
  truncated.rgb.resize(truncated.rgb.size() - 3);
  EXPECT_FALSE(
      picgen::WritePng(truncated, (std::filesystem::temp_directory_path() / "y.png").string()));
  const Image ok = picgen::Generate("quilt", 1, 16);
  EXPECT_FALSE(picgen::WritePng(ok, "/nonexistent-dir/picture.png"));
}

}  // namespace
