#include "platform/core/debug.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(Debug, ReportOnceLogsTheFirstCallOfEachKey) {
  std::vector<std::string> lines;
  Debug::SetSink([&](const std::string& l) { lines.push_back(l); });
  struct Call {
    const char* key;
    bool error;
    bool logged;
  } calls[] = {
      {"[test.once] a", false, true}, {"[test.once] a", false, false},  // the same key again
      {"[test.once] a", true, false},  // warnings and errors share the keys
      {"[test.once] b", true, true},  {"[test.once] A", false, true},  // keys are exact
  };
  for (const Call& c : calls) {
    const std::string line = std::string(c.key) + " line";
    const bool logged =
        c.error ? Debug::LogErrorOnce(c.key, line) : Debug::LogWarningOnce(c.key, line);
    EXPECT_EQ(logged, c.logged) << c.key;
  }
  EXPECT_FALSE(Debug::FirstReport("[test.once] b"));
  EXPECT_TRUE(Debug::FirstReport("[test.once] c"));
  Debug::SetSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"[test.once] a line", "[test.once] b line",
                                             "[test.once] A line"}));
}

TEST(Debug, AStatefulReportComesAgainWhenItsStateChangesOrItIsForgotten) {
  struct Step {
    const char* forget;  // before the call; null: none
    const char* key;
    const char* state;
    bool first;
  } steps[] = {
      {nullptr, "[test.state] a", "1", true},          {nullptr, "[test.state] a", "1", false},
      {nullptr, "[test.state] a", "2", true},          // a new value
      {nullptr, "[test.state] a", "1", true},          // back to the old one: new again
      {nullptr, "[test.state] b", "1", true},          // keys apart
      {"[test.state] ", "[test.state] a", "1", true},  // forgotten
      {nullptr, "[test.state] b", "1", true},  // the prefix covers every key that starts with it
      {"[test.other] ", "[test.state] a", "1", false},  // another prefix leaves them
      {"[test.state] a", "[test.state] a", "1", true},  // a whole key is a prefix too
  };
  for (const Step& s : steps) {
    if (s.forget) Debug::ForgetReports(s.forget);
    EXPECT_EQ(Debug::FirstReport(s.key, s.state), s.first) << s.key << " " << s.state;
  }
  // The stateless form counts the key as reported, whatever its state.
  EXPECT_FALSE(Debug::FirstReport("[test.state] a"));
  EXPECT_TRUE(Debug::FirstReport("[test.state] c"));
  Debug::ForgetReports("[test.state] c");
  EXPECT_TRUE(Debug::LogWarningOnce("[test.state] c", "[test.state] c line"));
}

TEST(Debug, ReportOnceHoldsAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<int> firsts(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        firsts[t] += Debug::FirstReport("[test.threads] " + std::to_string(i)) ? 1 : 0;
    });
  for (auto& th : threads) th.join();
  int total = 0;
  for (int f : firsts) total += f;
  EXPECT_EQ(total, 100);  // each key first exactly once
}

}  // namespace
}  // namespace engine
