#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Why a request failed; HttpErrorName gives the stable identifier used in log lines.
enum class HttpError {
  None,
  InvalidUrl,         // not a URL at all
  UnsupportedScheme,  // anything but http and https, also as a redirect target
  CouldNotResolve,
  CouldNotConnect,
  TimedOut,      // the connect or the total time-out ran out
  BodyTooLarge,  // more than HttpOptions::maxBodyBytes
  HttpStatus,    // the server answered, with a status outside 200-299
  Transfer,      // any other network failure
};
const char* HttpErrorName(HttpError error);

// Bytes of the body so far, written by the worker while the transfer runs; `expected` stays 0
// when the server gave no length.
struct HttpProgress {
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> expected{0};
};

struct HttpOptions {
  int connectTimeoutMs = 5000;
  int totalTimeoutMs = 20000;  // the whole request, redirects included
  size_t maxBodyBytes = 16u << 20;
  std::vector<std::string> headers;        // extra request headers, "Name: value"
  std::shared_ptr<HttpProgress> progress;  // optional; read it from any thread
};

struct HttpResponse {
  HttpError error = HttpError::None;
  long status = 0;   // 0 when no answer came
  std::string body;  // kept for HttpStatus answers, empty for other errors
  std::map<std::string, std::string> headers;  // of the final answer; names in lower case
  std::string message;                         // the reason in words, for logs
  bool ok() const { return error == HttpError::None; }
};

// GET requests on one worker thread that runs all transfers at once (libcurl's multi interface).
// Every callback runs exactly once, on the main thread, at the start of a frame of the Engine
// that was current when the request was made (MainThreadQueue), never inside Get. Callbacks are
// kept and destroyed on the main thread too, so they may hold Refs to scene objects.
class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  HttpClient();
  // Aborts the transfers under way at once and joins the worker: their callbacks never run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // False when the request was refused without touching the network (not http or https, not a
  // URL): `done` then gets that error at the next frame start. Without a current Engine nothing
  // can be delivered: false, a "[net.no-engine]" line, and `done` never runs.
  bool Get(const std::string& url, const HttpOptions& options, Callback done);

  // Requests whose callback has not run yet.
  size_t pending() const;

  // Sets libcurl up for the whole process, once; false when it cannot be used (no http or https
  // support). Safe from any thread.
  static bool GlobalInit(std::string* error = nullptr);

 private:
  struct Callbacks;
  class Worker;
  std::shared_ptr<Callbacks> callbacks_;
  std::unique_ptr<Worker> worker_;  // started by the first request that needs the network
};

}  // namespace engine
