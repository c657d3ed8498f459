/*
 * Runs GET requests through libcurl on one worker thread and brings the answers back to the main
 * thread. Get files the callback under an id, checks the URL and hands a Transfer to the worker.
 * The worker drives its transfers through one multi handle: OnHeader and OnBody fill the response
 * as bytes arrive, and Complete turns curl's result into an HttpError. Finish then posts the
 * response to the engine's MainThreadQueue, where Deliver finds the callback by its id. The
 * worker's mutex guards the incoming list and the stop flag; active transfers belong to the worker
 * thread until it is joined.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/enum_names.h"
#include "platform/net/main_thread_queue.h"

namespace engine {

namespace {
constexpr auto kHttpErrorNames =
    MakeEnumNames<HttpError>({{HttpError::None, "none"},
                              {HttpError::InvalidUrl, "invalid-url"},
                              {HttpError::UnsupportedScheme, "unsupported-scheme"},
                              {HttpError::CouldNotResolve, "could-not-resolve"},
                              {HttpError::CouldNotConnect, "could-not-connect"},
                              {HttpError::TimedOut, "timed-out"},
                              {HttpError::BodyTooLarge, "body-too-large"},
                              {HttpError::HttpStatus, "http-status"},
                              {HttpError::Transfer, "transfer"}},
                             "unknown");
}  // namespace

const char* HttpErrorName(HttpError error) { return kHttpErrorNames(error); }

namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The refusal for a URL libcurl must never see, or None.
HttpError CheckUrl(const std::string& url, std::string* why) {
  size_t colon = url.find(':');
  bool schemeShaped = colon != std::string::npos && colon > 0 && std::isalpha(url[0]);
  for (size_t i = 0; schemeShaped && i < colon; ++i) {
    unsigned char c = url[i];
    schemeShaped = std::isalnum(c) || c == '+' || c == '-' || c == '.';
  }
  if (!schemeShaped) {
    *why = "not a URL: \"" + url + "\"";
    return HttpError::InvalidUrl;
  }
  std::string scheme = Lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") {
    *why = "only http and https are allowed, not \"" + scheme + "\"";
    return HttpError::UnsupportedScheme;
  }
  // libcurl's own parser judges the rest of the URL, with no network access. A failed allocation
  // takes the same path and is reported as InvalidUrl too.
  CURLU* parsed = curl_url();
  CURLUcode rc =
      parsed ? curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) : CURLUE_OUT_OF_MEMORY;
  curl_url_cleanup(parsed);
  if (rc != CURLUE_OK) {
    *why = std::string("not a URL: ") + curl_url_strerror(rc);
    return HttpError::InvalidUrl;
  }
  return HttpError::None;
}

std::string Trim(const std::string& s) {
  // Header values arrive with their line ending: " text/html\r\n" gives b = 1 and e = 9, so 9
  // characters are kept. Text of nothing but white space gives an empty string.
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Main-thread side: the callbacks by request id. Workers only hold a weak reference, so the
// callbacks (and whatever they captured) are always destroyed on the main thread.
struct HttpClient::Callbacks {
  uint64_t nextId = 1;
  std::map<uint64_t, Callback> waiting;

  void Deliver(uint64_t id, const HttpResponse& response) {
    auto it = waiting.find(id);
    if (it == waiting.end()) return;
    // Taken out of the map before it runs, because the callback may call Get and change the map,
    // and pending() must no longer count this request.
    Callback done = std::move(it->second);
    waiting.erase(it);
    if (done) done(response);
  }
};

namespace {

// One request with all that libcurl points into while it runs: this object's address, the error
// buffer and the header list. It must therefore stay at one address, which is why it is passed
// around by unique_ptr.
struct Transfer {
  std::string url;
  HttpOptions options;
  std::function<void(HttpResponse)> post;  // hands the answer to the main thread's queue

  CURL* easy = nullptr;
  curl_slist* requestHeaders = nullptr;
  HttpResponse response;
  size_t headerBytes = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The easy handle goes first, since it still refers to the header list. By then it must
    // already be out of the multi handle.
    if (easy) curl_easy_cleanup(easy);
    if (requestHeaders) curl_slist_free_all(requestHeaders);
  }
};

constexpr size_t kMaxHeaderBytes = 64 * 1024;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Checked before appending, so the body never grows past the limit: with a limit of 10 and 8
  // bytes held, a chunk of 2 is taken and a chunk of 3 stops the transfer.
  if (t->response.body.size() + n > t->options.maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  t->response.body.append(data, n);
  if (HttpProgress* p = t->options.progress.get()) {
    // curl reports -1 when the length is unknown; then `expected` keeps its 0.
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0)
      p->expected = static_cast<uint64_t>(length);
    p->received = t->response.body.size();
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Counts the header bytes of the whole transfer, redirects included; the status line below
  // clears the stored headers but not this sum.
  t->headerBytes += n;
  if (t->headerBytes > kMaxHeaderBytes) {
    t->tooLarge = true;
    return 0;
  }
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();  // a new answer (after a redirect or a 100 Continue)
    return n;
  }
  // The blank line that ends the headers has no colon and is skipped. Names are lowered so that
  // lookups need one spelling, and a repeated name keeps its last value.
  size_t colon = line.find(':');
  if (colon != std::string::npos)
    t->response.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
  return n;
}

bool Configure(Transfer& t) {
  t.easy = curl_easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  const HttpOptions& o = t.options;
  // Each result is folded into `ok`, so one refused option makes Begin fail the request instead of
  // running it half configured.
  bool ok = curl_easy_setopt(e, CURLOPT_URL, t.url.c_str()) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // Redirects are followed inside libcurl and never pass CheckUrl, so the scheme rule has to be
  // set here as well.
  ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
  // Keeps libcurl from using signals for its time-outs, which would not be safe on a worker
  // thread.
  ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // For libcurl 0 means its default connect time-out here, and no time-out at all for the total
  // below; the floor of 1 ms keeps a zero or negative option from lifting the limit.
  ok &= curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max(1, o.connectTimeoutMs))) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1, o.totalTimeoutMs))) ==
        CURLE_OK;
  // Refuses an answer early when its announced length is over the limit; OnBody catches those that
  // announce none.
  ok &= curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes)) ==
        CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_USERAGENT, "puzzle/1") == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_HEADERDATA, &t) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer) == CURLE_OK;
  ok &= curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
  // libcurl does not copy this list, so the Transfer owns it until its easy handle is gone.
  for (const auto& h : o.headers) t.requestHeaders = curl_slist_append(t.requestHeaders, h.c_str());
  if (t.requestHeaders) ok &= curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.requestHeaders) == CURLE_OK;
  return ok;
}

void Complete(Transfer& t, CURLcode code) {
  HttpResponse& r = t.response;
  long status = 0;
  // Stays 0 when no answer came, as HttpResponse::status promises.
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OK:
      // A 404 is CURLE_OK to libcurl, since the transfer itself worked, so the status decides
      // here. Returning at once keeps the body, which the other errors clear at the end.
      if (status < 200 || status > 299) {
        r.error = HttpError::HttpStatus;
        r.message = "HTTP " + std::to_string(status);
      }
      return;
    case CURLE_UNSUPPORTED_PROTOCOL:
      r.error = HttpError::UnsupportedScheme;
      break;
    case CURLE_URL_MALFORMAT:
      r.error = HttpError::InvalidUrl;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      r.error = HttpError::CouldNotResolve;
      break;
    case CURLE_COULDNT_CONNECT:
      r.error = HttpError::CouldNotConnect;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      r.error = HttpError::TimedOut;
      break;
    case CURLE_FILESIZE_EXCEEDED:
      r.error = HttpError::BodyTooLarge;
      break;
    case CURLE_WRITE_ERROR:
      // Returning 0 from OnBody or OnHeader shows up as a write error; tooLarge tells that
      // deliberate stop from a real one.
      r.error = t.tooLarge ? HttpError::BodyTooLarge : HttpError::Transfer;
      break;
    default:
      r.error = t.tooLarge ? HttpError::BodyTooLarge : HttpError::Transfer;
      break;
  }
  if (r.error == HttpError::BodyTooLarge)
    detail = "the answer is larger than " + std::to_string(t.options.maxBodyBytes) + " bytes";
  r.message = detail;
  r.body.clear();
}

}  // namespace

class HttpClient::Worker {
 public:
  Worker() : multi_(curl_multi_init()) {
    // Started in the body and not in the initialiser list: the mutex and the lists are declared
    // after thread_ and must exist before Run uses them.
    if (multi_) thread_ = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    if (multi_) curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    // Touches active_ only after the join. libcurl wants the easy handles removed from the multi
    // handle first, then freed (by the clear), and the multi handle cleaned up last.
    for (auto& [easy, t] : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
    if (multi_) curl_multi_cleanup(multi_);
  }

  void Add(std::unique_ptr<Transfer> t) {
    if (!multi_) {
      // Runs on the caller's thread, but the answer still goes through the queue, so the callback
      // does not run inside Get.
      Fail(*t);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    // A wakeup sent while the worker is not polling is kept by libcurl and ends its next poll at
    // once, so a request added at that moment does not wait out the second.
    if (multi_) curl_multi_wakeup(multi_);
  }

 private:
  void Run() {
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        // Swapped out under the lock so that Add never waits for curl work.
        fresh.swap(incoming_);
      }
      for (auto& t : fresh) Begin(std::move(t));
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Both values are copied first, because removing the handle invalidates `msg`.
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = active_.find(easy);
        curl_multi_remove_handle(multi_, easy);
        if (it == active_.end()) continue;
        // Owned locally from here, so the easy handle is freed at the end of this pass, after its
        // removal from the multi handle.
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        Complete(*t, code);
        Finish(*t);
      }
      // Wakes early for new requests and for the destructor (curl_multi_wakeup).
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void Begin(std::unique_ptr<Transfer> t) {
    if (!Configure(*t) || curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
      Fail(*t);
      return;
    }
    CURL* easy = t->easy;
    active_[easy] = std::move(t);
  }

  // Moves the response out, so this must be the last use of the transfer's answer.
  static void Finish(Transfer& t) { t.post(std::move(t.response)); }
  static void Fail(Transfer& t) {
    t.response.error = HttpError::Transfer;
    t.response.message = "the network library could not start the request";
    Finish(t);
  }

  CURLM* multi_;
  std::thread thread_;
  std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  std::map<CURL*, std::unique_ptr<Transfer>> active_;  // worker thread only
};

bool HttpClient::GlobalInit(std::string* error) {
  static std::once_flag once;
  static std::string failure;
  // The first call does the work, and others arriving meanwhile wait for it. `failure` is written
  // only in here, so later calls read the same verdict without a lock.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      failure = "libcurl could not be initialised";
      return;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    bool http = false, https = false;
    for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p) {
      http |= std::strcmp(*p, "http") == 0;
      https |= std::strcmp(*p, "https") == 0;
    }
    if (!http || !https) failure = "libcurl was built without http or https";
  });
  if (!failure.empty() && error) *error = failure;
  return failure.empty();
}

HttpClient::HttpClient() : callbacks_(std::make_shared<Callbacks>()) {}

HttpClient::~HttpClient() {
  worker_.reset();  // joins before the callbacks go
}

bool HttpClient::Get(const std::string& url, const HttpOptions& options, Callback done) {
  if (!Engine::HasCurrent()) {
    Debug::LogError("[net.no-engine] GET " + url + " needs an Engine to deliver its answer");
    return false;
  }
  std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::Of(Engine::Current());
  uint64_t id = callbacks_->nextId++;
  callbacks_->waiting[id] = std::move(done);
  std::weak_ptr<Callbacks> weak = callbacks_;
  auto post = [queue, weak, id](HttpResponse response) {
    queue->Post([weak, id, response = std::move(response)] {
      // The lock keeps the callback table alive during the call, even if the callback destroys the
      // client. Once the client is gone, a queued answer does nothing.
      if (auto callbacks = weak.lock()) callbacks->Deliver(id, response);
    });
  };

  HttpResponse refusal;
  if (!GlobalInit(&refusal.message))
    refusal.error = HttpError::Transfer;
  else
    refusal.error = CheckUrl(url, &refusal.message);
  // A refused request still answers `done` through the queue, and pending() counts it until then.
  // It returns before the worker is made, so it starts no thread.
  if (refusal.error != HttpError::None) {
    post(std::move(refusal));
    return false;
  }

  auto t = std::make_unique<Transfer>();
  t->url = url;
  t->options = options;
  t->post = std::move(post);
  if (!worker_) worker_ = std::make_unique<Worker>();
  worker_->Add(std::move(t));
  return true;
}

size_t HttpClient::pending() const { return callbacks_->waiting.size(); }

}  // namespace engine
