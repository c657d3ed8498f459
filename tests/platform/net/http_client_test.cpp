/*
 * Drives the HTTP client against a local test server and checks what its callbacks receive and
 * when. Get starts a transfer, but the answer is handed over only while an engine frame runs, so
 * the tests either run frames until a callback has filled a variable or step frames by hand to pin
 * down the moment. Failures arrive through the same callback as successes, with an error and the
 * status reached so far. An engine has to exist before Get is called.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/net/frame_loop.h"
#include "platform/net/test_http_server.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Notes the first frame in which its Update saw the answer.
class AnswerWatcher : public Component {
 public:
  const std::optional<HttpResponse>* answer = nullptr;
  // Zero stands for not seen yet, and the check in Update keeps the first frame from being
  // overwritten by later ones.
  uint64_t seenInFrame = 0;
  void Update() override {
    if (answer && answer->has_value() && seenInFrame == 0) seenInFrame = Time::frameCount();
  }
};

TEST(HttpClientTest, AnswerArrivesOnTheMainThreadAtAFrameStartBeforeUpdate) {
  TestHttpServer server;
  TestHttpServer::Route route;
  route.body = "{\"hello\":1}";
  route.headers.emplace("X-Puzzle", "yes");
  server.Set("/doc", route);
  Engine engine;
  auto watcher = GameObject::Create("watcher")->AddComponent<AnswerWatcher>();
  std::optional<HttpResponse> answer;
  watcher->answer = &answer;
  std::thread::id deliveredOn;
  uint64_t deliveredInFrame = 0;

  HttpClient client;
  ASSERT_TRUE(client.Get(server.Url("/doc"), {}, [&](const HttpResponse& r) {
    answer = r;
    deliveredOn = std::this_thread::get_id();
    deliveredInFrame = Time::frameCount();
  }));
  // Without frames nothing is delivered, however long the worker has had.
  for (int i = 0; i < 100 && server.Hits("/doc") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The hit only proves that the request arrived. The extra wait gives the worker time to finish
  // the transfer, so that a missing answer can be put down to the missing frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(answer.has_value());
  // A transfer counts as pending until its callback has run.
  EXPECT_EQ(client.pending(), 1u);

  ASSERT_TRUE(RunFramesUntil(engine, [&] { return answer.has_value(); }));
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  // Equal numbers mean the delivery came before Update in that frame. Had it come after, the
  // watcher would have noted the answer one frame later.
  EXPECT_EQ(watcher->seenInFrame, deliveredInFrame);
  EXPECT_TRUE(answer->ok()) << answer->message;
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "{\"hello\":1}");
  // The server sent X-Puzzle, but names are looked up in lower case in the answer.
  EXPECT_EQ(answer->headers.at("x-puzzle"), "yes");
  EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClientTest, RequestHeadersAreSent) {
  TestHttpServer server;
  server.Serve("/doc", "{}");
  Engine engine;
  HttpClient client;
  bool done = false;
  HttpOptions options;
  // A request header is given as one whole line, name and value together; the server hands it back
  // split in two.
  options.headers = {"Cache-Control: no-cache"};
  client.Get(server.Url("/doc"), options, [&](const HttpResponse&) { done = true; });
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return done; }));
  auto headers = server.LastHeaders("/doc");
  auto it = headers.find("Cache-Control");
  ASSERT_NE(it, headers.end());
  EXPECT_EQ(it->second, "no-cache");
}

struct FailureCase {
  const char* name;
  TestHttpServer::Route route;
  HttpOptions options;
  HttpError error;
  // The HTTP status that had arrived when the request ended, or 0 when no response head came, as
  // with the stalled server.
  long status;
};

HttpOptions Limits(int totalMs, size_t maxBody) {
  HttpOptions o;
  o.connectTimeoutMs = 1000;
  o.totalTimeoutMs = totalMs;
  o.maxBodyBytes = maxBody;
  return o;
}

TEST(HttpClientTest, FailuresAreReportedWithTheirReason) {
  TestHttpServer::Route missing;
  missing.status = 404;
  missing.body = "gone";
  TestHttpServer::Route stalled;
  stalled.stall = true;
  TestHttpServer::Route big;
  big.body = std::string(2000, 'x');
  // Without an announced length the size is known only as the bytes come in, so the limit has to
  // be counted during the transfer.
  TestHttpServer::Route bigChunked = big;
  bigChunked.chunked = true;
  TestHttpServer::Route toFtp;
  toFtp.status = 302;
  // The first request uses an allowed scheme, so this shows that the target of a redirect is
  // checked as well. The status stays that of the redirect.
  toFtp.headers.emplace("Location", "ftp://127.0.0.1/secret");
  TestHttpServer::Route fits = big;
  fits.chunked = true;

  // The body is 2000 bytes: a limit of 1999 refuses it by a single byte and a limit of 2000
  // accepts it, so the limit is inclusive. A refused body still reports 200 because the head had
  // already arrived.
  const FailureCase cases[] = {
      {"status 404", missing, Limits(2000, 1000), HttpError::HttpStatus, 404},
      {"stalled server", stalled, Limits(300, 1000), HttpError::TimedOut, 0},
      {"body over the limit", big, Limits(2000, 1999), HttpError::BodyTooLarge, 200},
      {"chunked body over the limit", bigChunked, Limits(2000, 1999), HttpError::BodyTooLarge, 200},
      {"redirect to ftp", toFtp, Limits(2000, 1000), HttpError::UnsupportedScheme, 302},
      {"chunked body at the limit", fits, Limits(2000, 2000), HttpError::None, 200},
  };
  TestHttpServer server;
  Engine engine;
  HttpClient client;
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    server.Set("/case", c.route);
    std::optional<HttpResponse> answer;
    auto start = Clock::now();
    ASSERT_TRUE(
        client.Get(server.Url("/case"), c.options, [&](const HttpResponse& r) { answer = r; }));
    ASSERT_TRUE(RunFramesUntil(engine, [&] { return answer.has_value(); }));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(answer->error, c.error) << HttpErrorName(answer->error) << ": " << answer->message;
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->ok(), c.error == HttpError::None);
    // Below the 2000 ms limit of the other cases, so none of them may end just by running out of
    // time.
    EXPECT_LT(seconds, 1.5);
    if (c.error == HttpError::TimedOut) {
      // The stalled case has a limit of 300 ms; 20 ms of slack is left for timing. An earlier end
      // would mean that something other than the limit stopped it.
      EXPECT_GE(seconds, 0.28);
    }
    if (c.error == HttpError::HttpStatus) {
      // The body of an error status is kept, while one over the size limit is dropped whole rather
      // than handed over cut short.
      EXPECT_EQ(answer->body, "gone");
    }
    if (c.error == HttpError::None) {
      EXPECT_EQ(answer->body.size(), 2000u);
    }
    if (c.error == HttpError::BodyTooLarge) {
      EXPECT_TRUE(answer->body.empty());
    }
  }
}

TEST(HttpClientTest, NothingListeningIsACouldNotConnect) {
  RefusingPort port;
  Engine engine;
  HttpClient client;
  std::optional<HttpResponse> answer;
  client.Get(port.Url("/doc"), Limits(2000, 1000), [&](const HttpResponse& r) { answer = r; });
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return answer.has_value(); }));
  EXPECT_EQ(answer->error, HttpError::CouldNotConnect) << answer->message;
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreEverRequested) {
  TestHttpServer server;
  server.Serve("/x", "{}");
  // Several refused addresses point at the live server's port, so a request that slipped through
  // would show up in its hit count.
  const std::string port = std::to_string(server.port());
  const struct {
    std::string url;
    HttpError error;
  } cases[] = {
      {"ftp://127.0.0.1:" + port + "/x", HttpError::UnsupportedScheme},
      {"file:///etc/passwd", HttpError::UnsupportedScheme},
      {"gopher://127.0.0.1:" + port + "/x", HttpError::UnsupportedScheme},
      {"javascript:alert(1)", HttpError::UnsupportedScheme},
      {"localhost:" + port + "/x", HttpError::UnsupportedScheme},
      {"127.0.0.1:" + port + "/x", HttpError::InvalidUrl},
      {"//127.0.0.1:" + port + "/x", HttpError::InvalidUrl},
      {"", HttpError::InvalidUrl},
      {"http://", HttpError::InvalidUrl},
  };
  Engine engine;
  HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<HttpResponse> answer;
    int calls = 0;
    // False means that nothing was started, yet the callback still runs once, in the next frame.
    EXPECT_FALSE(client.Get(c.url, {}, [&](const HttpResponse& r) {
      answer = r;
      ++calls;
    }));
    EXPECT_EQ(calls, 0);  // never inside Get
    engine.Frame(1.0 / 60, 1.0 / 60);
    ASSERT_TRUE(answer.has_value());  // refused at once: the very next frame has the answer
    EXPECT_EQ(answer->error, c.error) << HttpErrorName(answer->error);
    EXPECT_FALSE(answer->message.empty());
    // A second frame shows that the answer is not delivered again.
    engine.Frame(1.0 / 60, 1.0 / 60);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_EQ(server.Hits("/x"), 0);

  // The scheme is not case-sensitive.
  std::optional<HttpResponse> upper;
  EXPECT_TRUE(
      client.Get("HTTP://127.0.0.1:" + port + "/x", {}, [&](const HttpResponse& r) { upper = r; }));
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return upper.has_value(); }));
  EXPECT_TRUE(upper->ok()) << upper->message;
}

TEST(HttpClientTest, TransfersRunSideBySide) {
  TestHttpServer server;
  server.Stall("/slow");
  server.Serve("/fast", "quick");
  Engine engine;
  HttpClient client;
  std::optional<HttpResponse> slow, fast;
  // The slow request goes first. If transfers ran one after another, the fast one would wait up to
  // 3000 ms and miss the 2 s deadline below.
  client.Get(server.Url("/slow"), Limits(3000, 1000), [&](const HttpResponse& r) { slow = r; });
  client.Get(server.Url("/fast"), Limits(3000, 1000), [&](const HttpResponse& r) { fast = r; });
  ASSERT_TRUE(RunFramesUntil(
      engine, [&] { return fast.has_value(); }, 2.0));
  EXPECT_FALSE(slow.has_value());
  EXPECT_EQ(fast->body, "quick");
}

TEST(HttpClientTest, DestroyingTheClientAbortsAtOnceAndDropsTheCallbacks) {
  TestHttpServer server;
  server.Stall("/slow");
  Engine engine;
  int calls = 0;
  auto client = std::make_unique<HttpClient>();
  // With a limit of 20 s, a destructor that waited for the transfer to end would overrun the half
  // second allowed below.
  client->Get(server.Url("/slow"), Limits(20000, 1000), [&](const HttpResponse&) { ++calls; });
  // Waits until the server has the request, so that the client is destroyed in the middle of a
  // transfer.
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return server.Hits("/slow") == 1; }));
  auto start = Clock::now();
  client.reset();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.5);
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(calls, 0);
}

TEST(HttpClientTest, WithoutAnEngineNothingIsRequested) {
  TestHttpServer server;
  server.Serve("/doc", "{}");
  HttpClient client;
  int calls = 0;
  // There is no frame that could deliver an answer, so Get returns false and, unlike with a
  // refused address, the callback is never called.
  EXPECT_FALSE(client.Get(server.Url("/doc"), {}, [&](const HttpResponse&) { ++calls; }));
  // Gives a request that was started after all the time to reach the server and be counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.Hits("/doc"), 0);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
