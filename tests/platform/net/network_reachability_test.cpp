/*
 * Checks the reachability probe against a live, a stopped, a stalled and a refusing server, and
 * under the forced offline switch. Answers come through callbacks while frames run, and the
 * server's hit counts show whether an answer was probed or taken from the kept one.
 */
#include "platform/net/network_reachability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/frame_loop.h"
#include "platform/net/test_http_server.h"

namespace engine {
namespace {

// An empty result means that no answer came within the default 5 s of RunFramesUntil.
std::optional<bool> CheckAndWait(Engine& engine, NetworkReachability& reachability) {
  std::optional<bool> answer;
  reachability.Check([&](bool reachable) { answer = reachable; });
  EXPECT_FALSE(answer.has_value()) << "answered inside Check";
  RunFramesUntil(engine, [&] { return answer.has_value(); });
  return answer;
}

// The switch is static and would affect later tests, so the destructor turns it off however the
// scope is left.
struct ForcedOffline {
  ForcedOffline() { NetworkReachability::ForceOffline(true); }
  ~ForcedOffline() { NetworkReachability::ForceOffline(false); }
};

TEST(NetworkReachabilityTest, LiveServerIsReachableTheAnswerIsKeptThenTheStoppedServerIsNot) {
  Engine engine;
  auto server = std::make_unique<TestHttpServer>();
  NetworkReachability reachability(server->Url("/"));  // nothing is routed: a 404 still answers
  // Short enough to run out within the test: the sleep of 850 ms below outlasts it.
  reachability.cacheSeconds = 0.8;

  EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(true));
  EXPECT_EQ(server->Hits("/"), 1);
  EXPECT_EQ(reachability.cached(), std::optional<bool>(true));
  EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(true));
  EXPECT_EQ(server->Hits("/"), 1);

  server.reset();
  EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(true)) << "kept answer";
  std::this_thread::sleep_for(std::chrono::milliseconds(850));
  EXPECT_EQ(reachability.cached(), std::nullopt);
  EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(false));
}

TEST(NetworkReachabilityTest, ForcedOfflineAnswersFalseWithoutTraffic) {
  Engine engine;
  TestHttpServer server;
  server.Serve("/", "ok");
  NetworkReachability reachability(server.Url("/"));
  {
    ForcedOffline offline;
    EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(false));
    EXPECT_EQ(reachability.cached(), std::optional<bool>(false));
  }
  EXPECT_EQ(server.Hits("/"), 0);
  // The false kept while the switch was on does not count once it is off, so this check goes to
  // the server.
  EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(true));
  EXPECT_EQ(server.Hits("/"), 1);
  // A kept "reachable" does not outlive the switch either.
  ForcedOffline offline;
  EXPECT_EQ(CheckAndWait(engine, reachability), std::optional<bool>(false));
}

TEST(NetworkReachabilityTest, StalledOrRefusingServerIsUnreachableWithinTheTimeout) {
  Engine engine;
  TestHttpServer stalled;
  stalled.Stall("/");
  RefusingPort refusing;
  for (const std::string& url : {stalled.Url("/"), refusing.Url("/")}) {
    SCOPED_TRACE(url);
    NetworkReachability reachability(url);
    reachability.timeoutMs = 300;
    auto started = std::chrono::steady_clock::now();
    // Two checks during one probe share its answer.
    std::optional<bool> first, second;
    reachability.Check([&](bool r) { first = r; });
    reachability.Check([&](bool r) { second = r; });
    // This asks whether both answers are there, not whether they are true, so two false answers
    // end the wait.
    RunFramesUntil(engine, [&] { return first && second; });
    EXPECT_EQ(first, std::optional<bool>(false));
    EXPECT_EQ(second, std::optional<bool>(false));
    // Well above the 300 ms timeout but below the 5 s at which the wait would give up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  }
  // Two checks were made against the stalled server, but they caused only one request.
  EXPECT_EQ(stalled.Hits("/"), 1);
}

}  // namespace
}  // namespace engine
