#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/net/http_client.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"

namespace engine {

// Loads pictures (PNG or JPEG over http or https) into RawImages, keeping each download on disk
// under Application::cachePath + "/pictures/", named by a hash of its address. A cached file that
// no longer decodes is deleted and fetched again.
//
// Main thread only. Cache files are read and pictures decoded on a thread of the loader's own, so a
// frame never pays for a decode. Results arrive at a frame start, never inside Load. A load whose
// target was destroyed meanwhile does nothing at all: no texture, no cache file, no `done`.
// Destroying the loader drops its loads unfinished.
class ImageLoader {
 public:
  enum class State { Idle, Loading, Succeeded, Failed };
  // done(true) once the picture shows in the target; done(false) after a failure, with the
  // failure texture (if any) shown instead.
  using Done = std::function<void(bool success)>;

  // The game's full-size pictures are 1280 x 1280 and its thumbnails smaller: a side beyond this
  // is refused from the picture's header, before decoding (an 8192 x 8192 picture would take
  // 256 MB as pixels).
  static constexpr int kMaxPictureSide = 2048;

  struct Options {
    bool diskCache = true;
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 20000;
    size_t maxBodyBytes = 32u << 20;
    int maxSide = kMaxPictureSide;  // pixels, either side
  };

  // In single-texture mode every picture is copied into one Texture owned by the loader (its
  // `version` bumped each time), so all targets of this loader show the latest picture.
  explicit ImageLoader(bool singleTexture = false);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  Options options;
  TexturePtr failureTexture;  // shown in the target when a load fails; none leaves it as it was

  void Load(const std::string& url, Ref<RawImage> target, Done done = {});

  // These describe the latest Load; earlier ones still finish into their own targets.
  State state() const { return state_; }
  bool loading() const { return state_ == State::Loading; }
  bool succeeded() const { return state_ == State::Succeeded; }
  // Lowers the success flag of a latest load that succeeded (Idle again); one still loading goes
  // on and raises it when it succeeds.
  void ClearSuccess() {
    if (state_ == State::Succeeded) state_ = State::Idle;
  }
  // 0 to 1: the share of the body received (0 while the length is unknown), 1 when done.
  float progress() const;
  const std::string& error() const { return error_; }  // why the latest load failed

  bool singleTexture() const { return singleTexture_ != nullptr; }
  const TexturePtr& sharedTexture() const { return singleTexture_; }

  // Where the picture at `url` is cached; empty when Application::cachePath is not set.
  static std::string CacheFilePath(const std::string& url);

 private:
  struct Request {
    uint64_t serial = 0;
    std::string url;
    Ref<RawImage> target;
    Done done;
    bool useCache = false;
    bool fromCache = false;  // being read from the cache file rather than fetched
    std::string body;        // fetched, kept for the cache file
  };
  struct Decoded {
    TexturePtr texture;  // null when the bytes were refused
    std::string why;
  };
  class Decoder;

  void Fetch(Request request);
  // Hands the request to the decoder: the cache file's bytes, or the fetched body.
  void Decode(Request request, const std::string& cacheFile);
  void OnDecoded(uint64_t serial, Decoded result);
  void Finish(Request& request);
  void Fail(Request& request, const std::string& why);
  void Show(Request& request, TexturePtr decoded);
  // On the decoder's thread: the picture in `body`, or why it is not an acceptable one.
  static struct Decoded DecodeBody(const std::string& body, const Options& limits);

  TexturePtr singleTexture_;
  std::map<uint64_t, Request> decoding_;  // waiting for their decoded picture
  uint64_t nextSerial_ = 1;
  uint64_t latest_ = 0;
  State state_ = State::Idle;
  std::string error_;
  std::shared_ptr<HttpProgress> progress_;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);  // lets posted work outlive us safely
  std::unique_ptr<Decoder> decoder_;                       // started by the first decode
  HttpClient client_;  // last: its destructor drops the callbacks that point at this loader
};

}  // namespace engine
