#include "platform/net/image_loader.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/net/main_thread_queue.h"
#include "platform/storage/file_system.h"

namespace engine {

namespace {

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

ImageLoader::ImageLoader(bool singleTexture) {
  if (singleTexture) {
    singleTexture_ = std::make_shared<Texture>();
    singleTexture_->name = "image-loader";
  }
}

std::string ImageLoader::CacheFilePath(const std::string& url) {
  if (Application::cachePath.empty()) return "";
  return Application::cachePath + "/pictures/" + Fnv1a64Hex(url);
}

float ImageLoader::progress() const {
  if (state_ == State::Succeeded || state_ == State::Failed) return 1.0f;
  if (state_ == State::Idle || !progress_) return 0.0f;
  uint64_t expected = progress_->expected;
  if (expected == 0) return 0.0f;
  uint64_t received = progress_->received;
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
  if (cached.empty() || !std::filesystem::is_regular_file(cached, ec)) {
    request.useCache = options.diskCache && !cached.empty();
    Fetch(std::move(request));
    return;
  }
  if (!Engine::HasCurrent()) {
    Debug::LogError("[image.no-engine] " + url + " needs an Engine to deliver its picture");
    state_ = State::Failed;
    error_ = "no engine";
    return;
  }
  request.useCache = true;
  uint64_t serial = request.serial;
  cacheReads_[serial] = std::move(request);
  std::weak_ptr<int> alive = token_;
  // Posted rather than shown at once, so `done` never runs inside Load. The task holds no scene
  // object: the request waits here.
  MainThreadQueue::Of(Engine::Current())->Post([this, alive, serial, cached] {
    if (alive.expired()) return;
    auto it = cacheReads_.find(serial);
    if (it == cacheReads_.end()) return;
    Request request = std::move(it->second);
    cacheReads_.erase(it);
    if (!request.target.alive()) {
      if (latest_ == request.serial) state_ = State::Idle;
      return;
    }
    std::string body, why;
    if (FileSystem::ReadFile(cached, body, &why) && Show(request, body, &why)) {
      Finish(request, body, false);
      return;
    }
    Debug::LogWarning("[image.cache-corrupt] " + cached + " for " + request.url +
                      " does not decode (" + why + "); fetching it again");
    std::error_code removeError;
    std::filesystem::remove(cached, removeError);
    Fetch(std::move(request));
  });
}

void ImageLoader::Fetch(Request request) {
  HttpOptions http;
  http.connectTimeoutMs = options.connectTimeoutMs;
  http.totalTimeoutMs = options.totalTimeoutMs;
  http.maxBodyBytes = options.maxBodyBytes;
  http.progress = std::make_shared<HttpProgress>();
  if (latest_ == request.serial) progress_ = http.progress;
  std::string url = request.url;
  // The client drops its callbacks with this loader, so `this` is safe here.
  client_.Get(url, http, [this, request = std::move(request)](const HttpResponse& r) mutable {
    if (!request.target.alive()) {
      if (latest_ == request.serial) state_ = State::Idle;
      return;
    }
    if (!r.ok()) {
      Fail(request, std::string(HttpErrorName(r.error)) + ": " + r.message);
      return;
    }
    std::string why;
    if (!Show(request, r.body, &why)) {
      Fail(request, why);
      return;
    }
    Finish(request, r.body, true);
  });
}

// Decodes `body` into the target; false (and nothing shown) when it is not an acceptable picture.
bool ImageLoader::Show(Request& request, const std::string& body, std::string* why) {
  if (body.size() > options.maxBodyBytes || body.size() > static_cast<size_t>(INT32_MAX)) {
    *why = "the picture is larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  if (body.empty() || !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(body.data()),
                                             static_cast<int>(body.size()), &w, &h, &channels)) {
    *why = "not a picture";
    return false;
  }
  if (w > options.maxSide || h > options.maxSide) {
    *why = "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " px; at most " +
           std::to_string(options.maxSide) + " px a side is accepted";
    return false;
  }
  TexturePtr decoded = Texture::LoadFromMemory(body.data(), body.size(), why);
  if (!decoded) return false;
  if (singleTexture_) {
    singleTexture_->width = decoded->width;
    singleTexture_->height = decoded->height;
    singleTexture_->pixels = std::move(decoded->pixels);
    ++singleTexture_->version;
    request.target->texture = singleTexture_;
  } else {
    decoded->name = request.url;
    request.target->texture = decoded;
  }
  return true;
}

void ImageLoader::Finish(Request& request, const std::string& body, bool fromNetwork) {
  if (fromNetwork && request.useCache) {
    std::string path = CacheFilePath(request.url), why;
    // Unsynced: a cache file lost to a power cut is fetched again.
    if (!path.empty() &&
        !(FileSystem::EnsureDirectory(std::filesystem::path(path).parent_path().string(), &why) &&
          FileSystem::WriteFileAtomic(path, body, &why, /*syncToDisk=*/false)))
      Debug::LogWarning("[image.cache-write] " + request.url + ": " + why);
  }
  if (latest_ == request.serial) state_ = State::Succeeded;
  if (request.done) request.done(true);
}

void ImageLoader::Fail(Request& request, const std::string& why) {
  Debug::LogWarning("[image.failed] " + request.url + ": " + why);
  if (failureTexture) request.target->texture = failureTexture;
  if (latest_ == request.serial) {
    state_ = State::Failed;
    error_ = why;
  }
  if (request.done) request.done(false);
}

}  // namespace engine
