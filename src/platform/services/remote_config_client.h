#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/net/http_client.h"
#include "platform/services/config_value.h"

namespace engine {

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };
// How a fetch ended: Completed (a document came, or the cached one was young enough), Faulted
// (unreachable, refused, malformed or throttled: see ConfigInfo), Canceled (no address is set).
enum class FetchTaskStatus { Completed, Faulted, Canceled };
const char* LastFetchStatusName(LastFetchStatus status);
const char* FetchTaskStatusName(FetchTaskStatus status);

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;  // with Failure
  std::chrono::system_clock::time_point fetchTime{};         // last successful fetch; epoch before
  std::chrono::system_clock::time_point throttledEndTime{};  // no fetch reaches the server before
};

// Tuning values from a JSON document on a server, over built-in defaults. The document is one
// object whose members are the keys: {"hint_money": 12, "show_full_ad_start_game": false}.
//
// A fetch only stores the document; Activate makes it the values in force, so a reader never sees
// values change under it between two of its own calls. Activate leaves out a remote value whose
// kind differs from its key's default (an integer default takes integers only, a float one any
// number, a boolean one booleans, a string one text), one "[remote-config.wrong-type]" line each.
// Keys without a default take any value. A server answering 429 throttles the fetches until its
// Retry-After (60 s without one). Main thread only; answers arrive at the start of a frame.
class RemoteConfigClient {
 public:
  using FetchCallback = std::function<void(FetchTaskStatus)>;

  RemoteConfigClient();
  // Fetches under way are dropped: their callbacks never run.
  ~RemoteConfigClient();
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

  // The process-wide instance the game's services use.
  static RemoteConfigClient& DefaultInstance();

  // Empty: no fetch reaches any server, and FetchAsync answers Canceled.
  void SetFetchUrl(std::string url) { url_ = std::move(url); }
  const std::string& fetchUrl() const { return url_; }
  // Time-outs and size limit of the fetch (defaults: 5 s to connect, 10 s in all, 1 MiB).
  void SetRequestOptions(const HttpOptions& options) { options_ = options; }

  // Replaces the defaults; they hold for every key without an active remote value.
  void SetDefaults(std::map<std::string, nlohmann::json> defaults);
  // Goes to the server unless the last successful fetch is younger than `cacheExpiration` (zero:
  // always). `done` runs at a frame start, after info() has been brought up to date.
  void FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done);
  // Makes the last fetched document the values in force; false when there was none new.
  bool Activate();

  ConfigValue GetValue(const std::string& key) const;
  int64_t GetLong(const std::string& key) const { return GetValue(key).LongValue(); }
  double GetDouble(const std::string& key) const { return GetValue(key).DoubleValue(); }
  bool GetBool(const std::string& key) const { return GetValue(key).BooleanValue(); }
  std::string GetString(const std::string& key) const { return GetValue(key).StringValue(); }

  const ConfigInfo& info() const { return info_; }

  // Forgets the defaults, the values, the fetch state and the fetches under way (their callbacks
  // never run); the address and the request options stay.
  void Reset();

 private:
  struct Waiting;
  uint64_t Hold(FetchCallback done);
  void Answer(uint64_t id, FetchTaskStatus status);           // at the next frame start
  void AnswerNow(uint64_t id, FetchTaskStatus status) const;  // inside a frame-start delivery
  void OnFetched(uint64_t generation, uint64_t id, const HttpResponse& response);

  std::string url_;
  HttpOptions options_ = DefaultOptions();
  std::map<std::string, nlohmann::json> defaults_;
  std::map<std::string, nlohmann::json> active_;
  std::map<std::string, nlohmann::json> fetched_;
  bool fetchedWaiting_ = false;  // fetched_ holds a document not yet activated
  ConfigInfo info_;
  uint64_t generation_ = 0;           // bumped by Reset: answers of older fetches are dropped
  std::shared_ptr<Waiting> waiting_;  // callbacks, held on the main thread only
  HttpClient http_;  // last: goes first, so no answer arrives at a half-destroyed client

  static HttpOptions DefaultOptions();
};

}  // namespace engine
