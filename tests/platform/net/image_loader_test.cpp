/*
 * Loads pictures from a local server into RawImage targets and checks the texture, state, error
 * text and cache file that each load leaves behind. The PNGs are built in memory, either whole or
 * as a bare header. The fixture points the global cache path at a temporary folder, and
 * LoadAndWait starts a load and runs frames until its callback has answered. The server's hit
 * counts tell a load from the cache apart from one over the network.
 */
#include "platform/net/image_loader.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/net/frame_loop.h"
#include "platform/net/test_http_server.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// An RGBA PNG of one colour, or of noise (which does not compress) when `noisy`.
std::string MakePng(int w, int h, uint32_t rgba, bool noisy = false) {
  // The cast comes first so that the whole product is computed as size_t and not as int.
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // The top byte of rgba is red: 0xff0000ff becomes the bytes ff 00 00 ff.
    for (int c = 0; c < 4; ++c) pixels[i + c] = static_cast<uint8_t>(rgba >> (24 - 8 * c));
    if (noisy) {
      // Unsigned overflow wraps, which the generator relies on. The seed is fixed, so each call
      // with the same arguments yields the same picture.
      seed = seed * 1664525u + 1013904223u;
      // Only red and green become noise; blue and alpha keep the given colour.
      pixels[i] = static_cast<uint8_t>(seed >> 24);
      pixels[i + 1] = static_cast<uint8_t>(seed >> 16);
    }
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // The writer may hand over its output in several pieces, so each one is appended to the
        // string passed as context.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

std::string ReadAll(const std::string& path) {
  // Binary mode and stream buffer iterators keep the bytes as they are, whitespace included. A
  // file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache path is a static that outlives the test, so it is saved here and put back in
    // TearDown.
    savedCachePath_ = Application::cachePath;
    Application::cachePath = dir_;
  }
  void TearDown() override { Application::cachePath = savedCachePath_; }

  static Ref<RawImage> NewImage() {
    return GameObject::Create("picture")->AddComponent<RawImage>();
  }

  // Loads and runs frames until `done` ran; its word, or nullopt when it never came.
  std::optional<bool> LoadAndWait(ImageLoader& loader, const std::string& url,
                                  const Ref<RawImage>& target, double seconds = 5.0) {
    std::optional<bool> result;
    loader.Load(url, target, [&](bool ok) { result = ok; });
    // Holds for cache hits and refused addresses too: the callback waits for a frame, so callers
    // need not expect it during Load.
    EXPECT_FALSE(result.has_value()) << "done ran inside Load";
    RunFramesUntil(
        engine_, [&] { return result.has_value(); }, seconds);
    return result;
  }

  Engine engine_;
  TestHttpServer server_;
  // Must stay above dir_, which is initialised from its path; members are built in the order of
  // declaration.
  TempFolder tmp_{"image_loader_test"};
  const std::string dir_ = tmp_.path();
  std::string savedCachePath_;
};

TEST_F(ImageLoaderTest, FirstLoadDownloadsAndCachesSecondLoadReadsTheCacheOnly) {
  std::string png = MakePng(4, 3, 0xff0000ff);
  server_.Serve("/pics/cat.png", png);
  std::string url = server_.Url("/pics/cat.png");

  ImageLoader loader;
  Ref<RawImage> first = NewImage();
  EXPECT_EQ(loader.progress(), 0.0f);
  ASSERT_EQ(LoadAndWait(loader, url, first), std::optional<bool>(true)) << loader.error();
  EXPECT_TRUE(loader.succeeded());
  EXPECT_EQ(loader.progress(), 1.0f);
  // Takes the loader from its succeeded state back to Idle; the texture already set on the target
  // stays.
  loader.ClearSuccess();
  EXPECT_EQ(loader.state(), ImageLoader::State::Idle);
  ASSERT_TRUE(first->texture);
  EXPECT_EQ(first->texture->width, 4);
  EXPECT_EQ(first->texture->height, 3);
  EXPECT_EQ(first->texture->pixels[0], 0xff);
  EXPECT_EQ(first->texture->pixels[1], 0x00);
  EXPECT_EQ(server_.Hits("/pics/cat.png"), 1);

  std::string cached = ImageLoader::CacheFilePath(url);
  // A match found at position 0 means that the path starts with this folder.
  EXPECT_EQ(cached.rfind(dir_ + "/pictures/", 0), 0u);
  EXPECT_EQ(cached.find("cat"), std::string::npos) << "named after the address's path";
  // The file holds the downloaded bytes themselves, not the decoded pixels.
  EXPECT_EQ(ReadAll(cached), png);
  // The query is part of what names the file, so two versions of one picture do not share an
  // entry.
  EXPECT_NE(ImageLoader::CacheFilePath(url + "?v=2"), cached);

  // A new loader has no memory of the first load, so the picture can only come from the disk.
  ImageLoader another;
  Ref<RawImage> second = NewImage();
  ASSERT_EQ(LoadAndWait(another, url, second), std::optional<bool>(true)) << another.error();
  EXPECT_EQ(server_.Hits("/pics/cat.png"), 1);
  ASSERT_TRUE(second->texture);
  EXPECT_EQ(second->texture->pixels, first->texture->pixels);

  // Without the cache flag the network is asked again.
  ImageLoader uncached;
  // The cache file still exists at this point; the flag keeps it from being used.
  uncached.options.diskCache = false;
  ASSERT_EQ(LoadAndWait(uncached, url, NewImage()), std::optional<bool>(true));
  EXPECT_EQ(server_.Hits("/pics/cat.png"), 2);
}

TEST_F(ImageLoaderTest, CorruptCacheFileIsDeletedAndFetchedAgain) {
  std::string png = MakePng(2, 2, 0x00ff00ff);
  server_.Serve("/p.png", png);
  std::string url = server_.Url("/p.png");
  std::string cached = ImageLoader::CacheFilePath(url);
  // No load has run yet, and opening a file for writing does not create its folder. The braces
  // below close the file before the loader reads it.
  fs::create_directories(fs::path(cached).parent_path());
  { std::ofstream(cached, std::ios::binary) << png.substr(0, png.size() / 2); }

  ImageLoader loader;
  Ref<RawImage> image = NewImage();
  ASSERT_EQ(LoadAndWait(loader, url, image), std::optional<bool>(true)) << loader.error();
  EXPECT_EQ(server_.Hits("/p.png"), 1);
  ASSERT_TRUE(image->texture);
  EXPECT_EQ(image->texture->pixels[1], 0xff);
  EXPECT_EQ(ReadAll(cached), png);
}

TEST_F(ImageLoaderTest, RefusedAndFailedLoadsShowTheFailurePictureAndCacheNothing) {
  TestHttpServer::Route huge;  // 9000 px wide, a few kilobytes
  huge.body = MakePng(9000, 1, 0x336699ff);
  huge.contentType = "image/png";
  server_.Set("/wide.png", huge);
  TestHttpServer::Route heavy;
  // Each of the 4096 pixels carries two noise bytes, about 8 KB that hardly compress, so the PNG
  // stays well over the 4096-byte limit of its case.
  heavy.body = MakePng(64, 64, 0, true);
  heavy.chunked = true;  // the limit must hold without a Content-Length too
  server_.Set("/heavy.png", heavy);
  // Served with a good status, so the load fails on the content and not on the response.
  server_.Serve("/page.html", "<html>not a picture</html>");
  server_.Stall("/stall.png");

  struct Case {
    const char* name;
    std::string url;
    // Only a part of the error text; the check searches for it instead of comparing the whole
    // message.
    std::string reason;
    size_t maxBodyBytes = 32u << 20;
    int timeoutMs = 20000;
  };
  std::vector<Case> cases = {
      {"too wide", server_.Url("/wide.png"), "9000 x 1 px"},
      {"too heavy", server_.Url("/heavy.png"), "body-too-large", 4096},
      {"not a picture", server_.Url("/page.html"), "not a picture"},
      {"missing", server_.Url("/none.png"), "http-status"},
      {"stalled", server_.Url("/stall.png"), "timed-out", 32u << 20, 300},
      {"file scheme", "file://" + dir_ + "/x.png", "unsupported-scheme"},
      {"ftp scheme", "ftp://127.0.0.1/x.png", "unsupported-scheme"},
  };
  // Guards the "too heavy" case: a picture that fitted the limit would no longer test it.
  ASSERT_GT(MakePng(64, 64, 0, true).size(), 4096u);
  auto failure = Texture::Solid(1, 1, 0xff00ffff);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLoader loader;
    loader.failureTexture = failure;
    loader.options.maxBodyBytes = c.maxBodyBytes;
    loader.options.totalTimeoutMs = c.timeoutMs;
    Ref<RawImage> image = NewImage();
    // Starts out white, so that finding the failure picture later proves that it was put there.
    image->texture = Texture::Solid(1, 1, 0xffffffff);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadAndWait(loader, c.url, image), std::optional<bool>(false));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(loader.state(), ImageLoader::State::Failed);
    EXPECT_NE(loader.error().find(c.reason), std::string::npos) << loader.error();
    // Compares the texture objects, so the target has to show this very texture and not a copy.
    EXPECT_EQ(image->texture, failure);
    EXPECT_FALSE(fs::exists(ImageLoader::CacheFilePath(c.url)));
  }
}

// Only the signature and the header chunk of a PNG claiming w x h pixels: nothing to decode.
std::string PngHeaderOnly(uint32_t w, uint32_t h) {
  // Together with the fields below this makes 33 bytes, however large the picture claims to be.
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&](uint32_t v) {
    // PNG stores numbers with the highest byte first: 8192 becomes 00 00 20 00.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
  };
  // The length of the chunk's data: 4 bytes of width, 4 of height and the 5 bytes after them.
  be32(13);
  out += "IHDR";
  be32(w);
  be32(h);
  // The length is given because a plain C string would end at the first zero byte.
  out += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  be32(0);                                        // CRC, which the header check does not read
  return out;
}

TEST_F(ImageLoaderTest, PicturesLargerThanTheGameUsesAreRefusedFromTheirHeader) {
  // The game's pictures are 1280 x 1280; a side over the bound would only cost memory.
  ASSERT_EQ(ImageLoader::Options{}.maxSide, ImageLoader::kMaxPictureSide);
  ASSERT_GE(ImageLoader::kMaxPictureSide, 1280);
  const int side = ImageLoader::kMaxPictureSide;
  // Decoding 8192 x 8192 pixels at 4 bytes each would take 256 MiB. As there is no pixel data,
  // only a check of the header can give the size error expected below.
  server_.Serve("/square.png", PngHeaderOnly(8192, 8192));
  // One pixel over the bound in height is refused, while exactly the bound in width, served next,
  // is accepted.
  server_.Serve("/tall.png", MakePng(1, side + 1, 0x336699ff));
  server_.Serve("/edge.png", MakePng(side, 1, 0x336699ff));
  auto failure = Texture::Solid(1, 1, 0xff00ffff);
  for (const char* path : {"/square.png", "/tall.png"}) {
    SCOPED_TRACE(path);
    ImageLoader loader;
    loader.failureTexture = failure;
    Ref<RawImage> image = NewImage();
    EXPECT_EQ(LoadAndWait(loader, server_.Url(path), image), std::optional<bool>(false));
    EXPECT_NE(loader.error().find("px a side is accepted"), std::string::npos) << loader.error();
    EXPECT_EQ(image->texture, failure);
  }
  ImageLoader loader;
  Ref<RawImage> image = NewImage();
  EXPECT_EQ(LoadAndWait(loader, server_.Url("/edge.png"), image), std::optional<bool>(true));
  ASSERT_TRUE(image->texture);
  EXPECT_EQ(image->texture->width, side);
}

TEST_F(ImageLoaderTest, LoadWhoseTargetWasDestroyedDoesNothing) {
  server_.Serve("/late.png", MakePng(2, 2, 0x0000ffff));
  std::string url = server_.Url("/late.png");
  ImageLoader loader;
  Ref<RawImage> image = NewImage();
  bool called = false;
  loader.Load(url, image, [&](bool) { called = true; });
  // Destroyed before any frame has run, so the answer finds its target gone.
  Destroy(image->gameObject());
  EXPECT_TRUE(RunFramesUntil(engine_, [&] { return !loader.loading(); }));
  // The download is not called off. Its result is dropped on arrival: no callback, no texture and
  // no cache file.
  EXPECT_EQ(server_.Hits("/late.png"), 1);
  EXPECT_FALSE(called);
  EXPECT_FALSE(image->texture);
  EXPECT_FALSE(fs::exists(ImageLoader::CacheFilePath(url)));
}

TEST_F(ImageLoaderTest, SingleTextureModeRefillsOneTextureForEveryPicture) {
  server_.Serve("/red.png", MakePng(3, 3, 0xff0000ff));
  server_.Serve("/blue.png", MakePng(5, 2, 0x0000ffff));
  ImageLoader loader(true);
  ASSERT_TRUE(loader.sharedTexture());
  // The version counts refills, which is how the test sees new content in a texture object that
  // stays the same.
  uint32_t version = loader.sharedTexture()->version;
  Ref<RawImage> a = NewImage(), b = NewImage();

  ASSERT_EQ(LoadAndWait(loader, server_.Url("/red.png"), a), std::optional<bool>(true));
  EXPECT_EQ(a->texture, loader.sharedTexture());
  EXPECT_EQ(loader.sharedTexture()->version, version + 1);
  EXPECT_EQ(loader.sharedTexture()->pixels[0], 0xff);

  // From the cache as from the network: the same object, refilled.
  for (int round = 0; round < 2; ++round) {
    // The first round comes from the network and the second from the disk. Both refill the
    // texture, so the version goes to +2 and then +3.
    ASSERT_EQ(LoadAndWait(loader, server_.Url("/blue.png"), b), std::optional<bool>(true));
    EXPECT_EQ(b->texture, loader.sharedTexture());
    // The first image now shows the blue picture as well, because both hold the one shared
    // texture.
    EXPECT_EQ(a->texture, b->texture);
    EXPECT_EQ(loader.sharedTexture()->width, 5);
    EXPECT_EQ(loader.sharedTexture()->height, 2);
    EXPECT_EQ(loader.sharedTexture()->pixels[0], 0x00);
    EXPECT_EQ(loader.sharedTexture()->pixels[2], 0xff);
    EXPECT_EQ(loader.sharedTexture()->version, version + 2 + round);
  }
  EXPECT_EQ(server_.Hits("/blue.png"), 1);
}

}  // namespace
}  // namespace engine
