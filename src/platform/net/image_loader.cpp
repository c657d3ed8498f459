/*
 * Puts the picture behind a URL on a RawImage, from the disk cache or the network, and decodes it
 * off the main thread. Load chooses between the cached file and Fetch; both lead to Decode, which
 * parks the request in decoding_ under its serial and gives the decoder thread a job. OnDecoded
 * picks the request up again on the main thread and ends it with Show and Finish, with Fail, or
 * with a new Fetch when a cached file did not decode. Loads may overlap: each serves its own
 * target, but only the latest may write the loader's state and error.
 */
#include "platform/net/image_loader.h"

#include <stb/stb_image.h>

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/net/main_thread_queue.h"
#include "platform/storage/file_system.h"

namespace engine {

namespace {

// Turns a URL of any length and characters into a fixed 16-digit file name. The result must stay
// the same between runs: other constants would leave the existing cache files unfound.
std::string Fnv1a64Hex(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

}  // namespace

// One thread that runs jobs in order. Jobs not yet run when it goes are dropped; the one running
// is waited for.
class ImageLoader::Decoder {
 public:
  Decoder() : thread_([this] { Run(); }) {}
  ~Decoder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
  }
  void Add(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers spurious wakeups and jobs added before the thread first waits.
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs without the lock, so Add does not block the main thread while a picture decodes.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts running in the constructor
};

ImageLoader::ImageLoader(bool singleTexture) {
  if (singleTexture) {
    singleTexture_ = std::make_shared<Texture>();
    singleTexture_->name = "image-loader";
  }
}

// Defined here because Decoder is a complete type only in this file.
ImageLoader::~ImageLoader() = default;

std::string ImageLoader::CacheFilePath(const std::string& url) {
  // No cache directory means no path; Load and Finish take an empty path as "do not cache".
  if (Application::cachePath.empty()) return "";
  return Application::cachePath + "/pictures/" + Fnv1a64Hex(url);
}

float ImageLoader::progress() const {
  if (state_ == State::Succeeded || state_ == State::Failed) return 1.0f;
  // A load from the cache has no progress_ and stays at 0 until it ends.
  if (state_ == State::Idle || !progress_) return 0.0f;
  uint64_t expected = progress_->expected;
  if (expected == 0) return 0.0f;
  uint64_t received = progress_->received;
  // With 300 of 1200 bytes this gives 0.25. A body longer than announced is held at 1.
  return received >= expected ? 1.0f : static_cast<float>(received) / static_cast<float>(expected);
}

void ImageLoader::Load(const std::string& url, Ref<RawImage> target, Done done) {
  Request request;
  request.serial = nextSerial_++;
  request.url = url;
  request.target = std::move(target);
  request.done = std::move(done);
  latest_ = request.serial;
  state_ = State::Loading;
  error_.clear();
  progress_.reset();

  std::string cached = options.diskCache ? CacheFilePath(url) : "";
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as not cached and is
  // fetched.
  if (cached.empty() || !std::filesystem::is_regular_file(cached, ec)) {
    request.useCache = options.diskCache && !cached.empty();
    Fetch(std::move(request));
    return;
  }
  // Decode takes its queue from the current Engine, so without one the load has to end here.
  if (!Engine::HasCurrent()) {
    Debug::LogError("[image.no-engine] " + url + " needs an Engine to deliver its picture");
    state_ = State::Failed;
    error_ = "no engine";
    return;
  }
  request.useCache = true;
  request.fromCache = true;
  Decode(std::move(request), cached);
}

void ImageLoader::Fetch(Request request) {
  // Also reached from OnDecoded after a bad cache file. Clearing the flag makes a second decoding
  // failure final, so the two cannot loop, and lets Finish store the new download.
  request.fromCache = false;
  HttpOptions http;
  http.connectTimeoutMs = options.connectTimeoutMs;
  http.totalTimeoutMs = options.totalTimeoutMs;
  http.maxBodyBytes = options.maxBodyBytes;
  http.progress = std::make_shared<HttpProgress>();
  if (latest_ == request.serial) progress_ = http.progress;
  // Copied because the request is moved into the callback within the same call, which could leave
  // request.url empty before Get reads it.
  std::string url = request.url;
  // The client drops its callbacks with this loader, so `this` is safe here.
  client_.Get(url, http, [this, request = std::move(request)](const HttpResponse& r) mutable {
    // The target went away during the download: there is nothing to show the picture on, and
    // `done` is not called.
    if (!request.target.alive()) {
      if (latest_ == request.serial) state_ = State::Idle;
      return;
    }
    if (!r.ok()) {
      Fail(request, std::string(HttpErrorName(r.error)) + ": " + r.message);
      return;
    }
    // Kept in the request beyond the decoding, since Finish writes these original bytes to the
    // cache.
    request.body = r.body;
    Decode(std::move(request), "");
  });
}

void ImageLoader::Decode(Request request, const std::string& cacheFile) {
  const uint64_t serial = request.serial;
  // The job gets its own copy of the body, and the request keeps the other. For a cached file the
  // body starts empty and is read on the decoder thread, which keeps that disk access off the main
  // thread.
  std::string body = cacheFile.empty() ? request.body : std::string();
  decoding_[serial] = std::move(request);
  if (!decoder_) decoder_ = std::make_unique<Decoder>();
  // The job holds no scene object: the request waits here, and the answer comes back through the
  // main-thread queue, where `this` is used only while the token says the loader lives.
  std::weak_ptr<int> alive = token_;
  std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::Of(Engine::Current());
  decoder_->Add(
      [this, alive, queue, serial, cacheFile, body = std::move(body), limits = options]() mutable {
        struct Decoded result;
        // A failed read leaves the texture null and the reason in `why`, so OnDecoded handles it
        // like a file that does not decode.
        if (cacheFile.empty() || FileSystem::ReadFile(cacheFile, body, &result.why))
          result = DecodeBody(body, limits);
        queue->Post([this, alive, serial, result = std::move(result)]() mutable {
          if (!alive.expired()) OnDecoded(serial, std::move(result));
        });
      });
}

ImageLoader::Decoded ImageLoader::DecodeBody(const std::string& body, const Options& limits) {
  struct Decoded out;
  // Repeats the download limit because cached files did not pass through the client just now. The
  // second test protects the cast to int that stb_image's length needs.
  if (body.size() > limits.maxBodyBytes || body.size() > static_cast<size_t>(INT32_MAX)) {
    out.why = "the picture is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
    return out;
  }
  int w = 0, h = 0, channels = 0;
  if (body.empty() || !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(body.data()),
                                             static_cast<int>(body.size()), &w, &h, &channels)) {
    out.why = "not a picture";
    return out;
  }
  // The size comes from the picture's header, before any pixels are decoded, so a small file that
  // claims huge sides costs no memory. With maxSide 2048, 2048 x 2048 passes and 2049 x 10 is
  // refused.
  if (w > limits.maxSide || h > limits.maxSide) {
    out.why = "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " px; at most " +
              std::to_string(limits.maxSide) + " px a side is accepted";
    return out;
  }
  out.texture = Texture::LoadFromMemory(body.data(), body.size(), &out.why);
  return out;
}

void ImageLoader::OnDecoded(uint64_t serial, struct Decoded result) {
  auto it = decoding_.find(serial);
  if (it == decoding_.end()) return;
  Request request = std::move(it->second);
  // Removed before going on, because a new Fetch brings the same serial back into decoding_.
  decoding_.erase(it);
  if (!request.target.alive()) {
    if (latest_ == request.serial) state_ = State::Idle;
    return;
  }
  if (result.texture) {
    Show(request, std::move(result.texture));
    Finish(request);
    return;
  }
  if (!request.fromCache) {
    Fail(request, result.why);
    return;
  }
  const std::string cached = CacheFilePath(request.url);
  Debug::LogWarning("[image.cache-corrupt] " + cached + " for " + request.url +
                    " does not decode (" + result.why + "); fetching it again");
  std::error_code removeError;
  // A failed removal is ignored: the fresh download is written to the same path.
  std::filesystem::remove(cached, removeError);
  Fetch(std::move(request));
}

void ImageLoader::Show(Request& request, TexturePtr decoded) {
  // One texture object serves every load, so images given it earlier change along with this one;
  // the raised version marks the new pixels. Like Fail, this needs a live target, which the
  // callers have checked.
  if (singleTexture_) {
    singleTexture_->width = decoded->width;
    singleTexture_->height = decoded->height;
    singleTexture_->pixels = std::move(decoded->pixels);
    ++singleTexture_->version;
    request.target->texture = singleTexture_;
  } else {
    decoded->name = request.url;
    request.target->texture = std::move(decoded);
  }
}

void ImageLoader::Finish(Request& request) {
  // Reached only after a successful decode, so a download that is no picture is not stored. A
  // failed write only logs a warning, and the load still succeeds.
  if (!request.fromCache && request.useCache) {
    std::string path = CacheFilePath(request.url), why;
    // Unsynced: a cache file lost to a power cut is fetched again.
    if (!path.empty() &&
        !(FileSystem::EnsureDirectory(std::filesystem::path(path).parent_path().string(), &why) &&
          FileSystem::WriteFileAtomic(path, request.body, &why, /*syncToDisk=*/false)))
      Debug::LogWarning("[image.cache-write] " + request.url + ": " + why);
  }
  if (latest_ == request.serial) state_ = State::Succeeded;
  // Called last, with the state already set, so `done` can read it or start another Load without
  // having it overwritten.
  if (request.done) request.done(true);
}

void ImageLoader::Fail(Request& request, const std::string& why) {
  Debug::LogWarning("[image.failed] " + request.url + ": " + why);
  // Without a failure texture the target keeps what it showed before.
  if (failureTexture) request.target->texture = failureTexture;
  if (latest_ == request.serial) {
    state_ = State::Failed;
    error_ = why;
  }
  if (request.done) request.done(false);
}

}  // namespace engine
