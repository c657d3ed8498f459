#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/http_client.h"

namespace engine {

// Whether the asset server answers: a short GET of its base address, where any HTTP answer (even
// an error status) counts as reachable. Answers are kept for `cacheSeconds` of real time, so
// asking every frame costs no traffic. Main thread only.
class NetworkReachability {
 public:
  using Done = std::function<void(bool reachable)>;

  explicit NetworkReachability(std::string baseUrl = {});
  NetworkReachability(const NetworkReachability&) = delete;
  NetworkReachability& operator=(const NetworkReachability&) = delete;

  int timeoutMs = 1500;
  double cacheSeconds = 5.0;

  // Forgets the kept answer.
  void SetServer(std::string baseUrl);
  const std::string& server() const { return baseUrl_; }

  // `done` runs at a frame start, never inside Check. Checks made while a probe is under way share
  // its answer. Without a server, or while forced offline, the answer is false without traffic.
  void Check(Done done);
  // The kept answer, if there is one still fresh; starts no probe.
  std::optional<bool> cached() const;
  // The latest answer however old, for a question that cannot wait for a probe ("is the device
  // online now?"); nothing before the first probe has answered.
  std::optional<bool> lastAnswer() const;

  // Process-wide: every instance answers false while this is on (for tests and offline runs).
  static void ForceOffline(bool offline);
  static bool forcedOffline();

 private:
  void Answer(bool reachable);

  std::string baseUrl_;
  std::optional<bool> answer_;
  std::chrono::steady_clock::time_point answeredAt_;
  std::vector<Done> waiting_;  // for the probe under way
  bool probing_ = false;
  uint64_t generation_ = 0;  // a probe of an earlier server is ignored
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  HttpClient client_;  // last: its destructor drops the callbacks that point at this object
};

}  // namespace engine
