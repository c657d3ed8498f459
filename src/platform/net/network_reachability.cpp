/*
 * Answers whether a server can be reached by sending one GET and sharing its result among callers.
 * Check either posts a known answer to the main-thread queue or adds the caller to waiting_,
 * starting a probe if none is running. The response goes to Answer, which stores the result with
 * its time and empties the list.
 */
#include "platform/net/network_reachability.h"

#include <atomic>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/net/main_thread_queue.h"

namespace engine {

namespace {
std::atomic<bool> forceOffline{false};
}  // namespace

void NetworkReachability::ForceOffline(bool offline) { forceOffline = offline; }
bool NetworkReachability::forcedOffline() { return forceOffline; }

NetworkReachability::NetworkReachability(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

void NetworkReachability::SetServer(std::string baseUrl) {
  baseUrl_ = std::move(baseUrl);
  answer_.reset();
  // The old request is not cancelled here; its callback compares this number and returns before it
  // can touch the new server's state.
  ++generation_;
  // Whoever waits on the old server's probe gets the new server's answer.
  if (probing_) {
    probing_ = false;
    std::vector<Done> waiting;
    waiting.swap(waiting_);
    for (auto& done : waiting) Check(std::move(done));
  }
}

std::optional<bool> NetworkReachability::cached() const {
  if (forceOffline) return false;
  if (!answer_) return std::nullopt;
  std::chrono::duration<double> age = std::chrono::steady_clock::now() - answeredAt_;
  if (age.count() > cacheSeconds) return std::nullopt;
  return answer_;
}

std::optional<bool> NetworkReachability::lastAnswer() const {
  if (forceOffline) return false;
  return answer_;
}

void NetworkReachability::Check(Done done) {
  if (!Engine::HasCurrent()) {
    Debug::LogError("[net.no-engine] reachability needs an Engine to deliver its answer");
    return;
  }
  std::optional<bool> known = cached();
  if (!known && baseUrl_.empty()) known = false;
  if (known) {
    // The posted task can outlive this object, so it holds only a weak reference to token_ and
    // skips `done` once that has expired.
    std::weak_ptr<int> alive = token_;
    MainThreadQueue::Of(Engine::Current())->Post([alive, done = std::move(done), value = *known] {
      if (!alive.expired() && done) done(value);
    });
    return;
  }
  waiting_.push_back(std::move(done));
  if (probing_) return;
  probing_ = true;
  HttpOptions http;
  http.connectTimeoutMs = timeoutMs;
  http.totalTimeoutMs = timeoutMs;
  http.maxBodyBytes =
      64u << 10;  // the answer's body does not matter; a big one is no reason to wait
  uint64_t generation = generation_;
  client_.Get(baseUrl_, http, [this, generation](const HttpResponse& r) {
    if (generation != generation_) return;
    bool reachable =
        r.ok() || r.error == HttpError::HttpStatus || r.error == HttpError::BodyTooLarge;
    if (!reachable)
      Debug::Log("[net.unreachable] " + baseUrl_ + ": " + HttpErrorName(r.error) + " " + r.message);
    Answer(reachable);
  });
}

void NetworkReachability::Answer(bool reachable) {
  probing_ = false;
  answer_ = reachable;
  answeredAt_ = std::chrono::steady_clock::now();
  // Swapped out before the calls, so a `done` that calls Check again cannot alter the list being
  // walked.
  std::vector<Done> waiting;
  waiting.swap(waiting_);
  // Going offline during a probe turns the delivered answers false, while answer_ keeps what the
  // probe really found.
  bool offline = forceOffline;
  for (auto& done : waiting)
    if (done) done(reachable && !offline);
}

}  // namespace engine
