/*
 * Fetches a JSON object over HTTP and serves its members as values laid over built-in defaults. A
 * document passes through two stages: OnFetched stores it in fetched_, and Activate copies the
 * acceptable members to active_, which GetValue consults before the defaults. Callbacks wait in a
 * shared table under an id, and are answered either through the main thread queue or straight from
 * the HTTP answer. A generation number separates requests sent before a Reset from later ones.
 */
#include "platform/services/remote_config_client.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/enum_names.h"
#include "platform/net/main_thread_queue.h"
#include "platform/services/utc_time.h"
#include "platform/storage/json.h"

namespace engine {

namespace {
constexpr auto kLastFetchStatusNames =
    MakeEnumNames<LastFetchStatus>({{LastFetchStatus::NoFetchYet, "NoFetchYet"},
                                    {LastFetchStatus::Success, "Success"},
                                    {LastFetchStatus::Failure, "Failure"},
                                    {LastFetchStatus::Pending, "Pending"}},
                                   "NoFetchYet");
constexpr auto kFetchTaskStatusNames =
    MakeEnumNames<FetchTaskStatus>({{FetchTaskStatus::Completed, "Completed"},
                                    {FetchTaskStatus::Faulted, "Faulted"},
                                    {FetchTaskStatus::Canceled, "Canceled"}},
                                   "Faulted");
}  // namespace

const char* LastFetchStatusName(LastFetchStatus status) { return kLastFetchStatusNames(status); }
const char* FetchTaskStatusName(FetchTaskStatus status) { return kFetchTaskStatusNames(status); }

namespace {
using Clock = std::chrono::system_clock;
constexpr std::chrono::seconds kDefaultThrottle{60};
constexpr std::chrono::seconds kLongestThrottle{24 * 60 * 60};

// The integer test precedes the number test because is_number() is true for integers as well.
const char* KindOf(const nlohmann::json& v) {
  if (v.is_boolean()) return "a boolean";
  if (v.is_number_integer()) return "an integer";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "text";
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  return "null";
}

// The check is not symmetric: a default of 3 refuses 2.5, while a default of 2.5 accepts 3. Null,
// array and object defaults accept anything.
bool SameKind(const nlohmann::json& byDefault, const nlohmann::json& remote) {
  if (byDefault.is_number_integer()) return remote.is_number_integer();
  if (byDefault.is_number()) return remote.is_number();
  if (byDefault.is_boolean()) return remote.is_boolean();
  if (byDefault.is_string()) return remote.is_string();
  return true;
}

std::string Shortened(const nlohmann::json& v) {
  std::string text = v.dump();
  // Text of up to 60 bytes stays whole; longer text becomes 57 bytes plus three dots, 60 again.
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// Retry-After in seconds; the HTTP-date form and nonsense fall back to the default.
std::chrono::seconds RetryAfter(const HttpResponse& response) {
  auto it = response.headers.find("retry-after");
  if (it == response.headers.end()) return kDefaultThrottle;
  char* end = nullptr;
  long long s = std::strtoll(it->second.c_str(), &end, 10);
  // A date stops the parse at its first letter, so *end is not the terminator. "90" gives 90 s,
  // and "100000" is cut to 86400 s.
  if (it->second.empty() || *end != '\0' || s < 0) return kDefaultThrottle;
  return std::min(std::chrono::seconds(s), kLongestThrottle);
}
}  // namespace

// Shared ownership lets a queued answer hold a weak reference and notice that the client is gone.
// Ids keep growing across Reset, so a late answer cannot hit a newer callback.
struct RemoteConfigClient::Waiting {
  uint64_t nextId = 1;
  std::map<uint64_t, FetchCallback> callbacks;
};

RemoteConfigClient::RemoteConfigClient() : waiting_(std::make_shared<Waiting>()) {}

RemoteConfigClient::~RemoteConfigClient() = default;

RemoteConfigClient& RemoteConfigClient::DefaultInstance() {
  static RemoteConfigClient instance;
  return instance;
}

HttpOptions RemoteConfigClient::DefaultOptions() {
  HttpOptions o;
  o.connectTimeoutMs = 5000;
  o.totalTimeoutMs = 10000;
  o.maxBodyBytes = 1u << 20;
  return o;
}

void RemoteConfigClient::SetDefaults(std::map<std::string, nlohmann::json> defaults) {
  defaults_ = std::move(defaults);
}

uint64_t RemoteConfigClient::Hold(FetchCallback done) {
  uint64_t id = waiting_->nextId++;
  waiting_->callbacks[id] = std::move(done);
  return id;
}

// The callback is moved out and erased before it runs, so it runs at most once and may itself
// start a fetch or call Reset without upsetting the iterator.
void RemoteConfigClient::AnswerNow(uint64_t id, FetchTaskStatus status) const {
  auto it = waiting_->callbacks.find(id);
  if (it == waiting_->callbacks.end()) return;
  FetchCallback done = std::move(it->second);
  waiting_->callbacks.erase(it);
  if (done) done(status);
}

// Used for outcomes known without a request. They are posted rather than run inside FetchAsync, so
// the caller's code after the call comes first. Without an engine the callback is discarded unrun.
void RemoteConfigClient::Answer(uint64_t id, FetchTaskStatus status) {
  if (!Engine::HasCurrent()) {
    Debug::LogError("[remote-config.no-engine] a fetch needs an Engine to deliver its answer");
    waiting_->callbacks.erase(id);
    return;
  }
  // The queued task may outlive the client, so it captures the table weakly and not `this`. A
  // Reset before the task runs empties the table, and the lookup then finds nothing.
  std::weak_ptr<Waiting> weak = waiting_;
  MainThreadQueue::Of(Engine::Current())->Post([weak, id, status] {
    auto w = weak.lock();
    if (!w) return;
    auto it = w->callbacks.find(id);
    if (it == w->callbacks.end()) return;
    FetchCallback done = std::move(it->second);
    w->callbacks.erase(it);
    if (done) done(status);
  });
}

// Settles the cases that need no request in a fixed order, no address, throttled, young enough,
// and then sends one. Except without an address, info_ is updated before the answer is queued.
void RemoteConfigClient::FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done) {
  uint64_t id = Hold(std::move(done));
  Clock::time_point now = Clock::now();
  if (url_.empty()) {
    Debug::Log(
        "[remote-config.no-address] no remote configuration address is set; the built-in "
        "defaults hold");
    Answer(id, FetchTaskStatus::Canceled);
    return;
  }
  // Tested before the cache age, so during a throttle even a caller content with the stored
  // document gets Faulted.
  if (now < info_.throttledEndTime) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = FetchFailureReason::Throttled;
    Answer(id, FetchTaskStatus::Faulted);
    return;
  }
  bool fetchedBefore = info_.fetchTime != Clock::time_point{};
  // With an expiration of 3600 s and a success 600 s ago, this answers Completed without a
  // request. fetchedWaiting_ stays as it was, so a following Activate may return false.
  if (cacheExpiration.count() > 0 && fetchedBefore && now - info_.fetchTime < cacheExpiration) {
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.lastFetchFailureReason = FetchFailureReason::None;
    Answer(id, FetchTaskStatus::Completed);
    return;
  }
  info_.lastFetchStatus = LastFetchStatus::Pending;
  info_.lastFetchFailureReason = FetchFailureReason::None;
  // A copy, so the two headers do not pile up in options_ with every fetch.
  HttpOptions options = options_;
  options.headers.push_back("Cache-Control: no-cache");  // cache age zero, proxies included
  options.headers.push_back("Accept: application/json");
  uint64_t generation = generation_;
  // The HttpClient is a member and drops its callbacks with the client: `this` stays valid.
  http_.Get(url_, options, [this, generation, id](const HttpResponse& response) {
    OnFetched(generation, id, response);
  });
}

void RemoteConfigClient::OnFetched(uint64_t generation, uint64_t id, const HttpResponse& response) {
  // An answer from before a Reset must leave the new state alone; its callback has already been
  // cleared.
  if (generation != generation_) return;
  // info_ is set before the callback runs, so the callback reads the reason for this very failure.
  auto fail = [&](FetchFailureReason reason) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = reason;
    AnswerNow(id, FetchTaskStatus::Faulted);
  };
  // Handled ahead of the general failure, so that the end of the wait is recorded and the reason
  // reads Throttled.
  if (response.error == HttpError::HttpStatus && response.status == 429) {
    info_.throttledEndTime = Clock::now() + RetryAfter(response);
    Debug::LogWarning("[remote-config.throttled] " + url_ + " answered 429; no fetch before " +
                      FormatUtcTime(info_.throttledEndTime));
    fail(FetchFailureReason::Throttled);
    return;
  }
  if (!response.ok()) {
    Debug::LogWarning("[remote-config.fetch-failed] GET " + url_ + ": " +
                      HttpErrorName(response.error) + ": " + response.message +
                      "; the values in force stay");
    fail(FetchFailureReason::Error);
    return;
  }
  nlohmann::json doc;
  std::string why;
  if (!ParseJson(response.body, doc, &why) || !doc.is_object()) {
    // An empty reason is taken as text that parsed to something else, such as an array.
    if (why.empty()) why = std::string("the document is ") + KindOf(doc) + ", not an object";
    Debug::LogWarning("[remote-config.malformed] " + url_ + ": " + why +
                      "; the values in force stay");
    fail(FetchFailureReason::Error);
    return;
  }
  // The new document replaces the stored one whole, even one never activated. active_ is
  // untouched, so current readings hold.
  fetched_.clear();
  for (auto& [key, value] : doc.items()) fetched_[key] = value;
  fetchedWaiting_ = true;
  info_.lastFetchStatus = LastFetchStatus::Success;
  info_.lastFetchFailureReason = FetchFailureReason::None;
  // All state is in place before the answer, so the callback can call Activate at once.
  info_.fetchTime = Clock::now();
  AnswerNow(id, FetchTaskStatus::Completed);
}

// Rebuilds active_ from nothing, so a key missing from the new document falls back to its default.
// Kinds are checked against the defaults set at this moment; a later SetDefaults does not recheck
// them. The result is true even when every member was refused, and a second call returns false
// until another document arrives.
bool RemoteConfigClient::Activate() {
  if (!fetchedWaiting_) return false;
  fetchedWaiting_ = false;
  active_.clear();
  for (const auto& [key, value] : fetched_) {
    auto d = defaults_.find(key);
    if (d != defaults_.end() && !SameKind(d->second, value)) {
      Debug::LogWarning("[remote-config.wrong-type] \"" + key + "\" is " + KindOf(value) + " (" +
                        Shortened(value) + ") but its default is " + KindOf(d->second) +
                        "; the default stays");
      continue;
    }
    active_[key] = value;
  }
  return true;
}

// The result holds its own copy of the JSON, so it survives a later Activate or Reset.
ConfigValue RemoteConfigClient::GetValue(const std::string& key) const {
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end())
    return {it->second, ValueSource::Default};
  return {};
}

void RemoteConfigClient::Reset() {
  // Requests under way are not cancelled here; the new number makes OnFetched ignore their
  // answers.
  ++generation_;
  defaults_.clear();
  active_.clear();
  fetched_.clear();
  fetchedWaiting_ = false;
  // This also forgets a throttle, so the next fetch may go out at once.
  info_ = ConfigInfo{};
  waiting_->callbacks.clear();
}

}  // namespace engine
