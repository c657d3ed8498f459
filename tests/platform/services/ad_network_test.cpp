/*
 * Steps an advert network through engine frames and checks which events its interstitial, rewarded
 * and banner adverts deliver, on which frame and in what order. The usual path is to install the
 * network on an engine, create an advert, call Load, run frames until loaded or failed arrives,
 * then Show it and Close it through the network. Callbacks come from a later frame, not from
 * inside the call that caused them. Full-screen adverts share one screen slot, so showing one
 * blocks the other until the close. The last tests cover the banner height and the parser for the
 * settings text.
 */
#include "platform/services/ad_network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/net/network_reachability.h"

namespace engine {
namespace {

// Sixty of these steps make one second, so frame counts below read as time: 30 frames are a
// half-second load and 300 are a five-second countdown.
constexpr double kFrame = 1.0 / 60;

// An engine with an advert network and a log of every event the ads deliver, with its frame.
class AdNetworkTest : public ::testing::Test {
 protected:
  // With these defaults a load is answered on the next frame, and the fixed online value keeps the
  // result independent of any reachability probe. Fields not set here, such as the fill rate, keep
  // the defaults of AdSettings.
  AdSettings Settings(double delay = 0, double countdown = 5, bool online = true) {
    AdSettings s;
    s.loadDelaySeconds = delay;
    s.countdownSeconds = countdown;
    s.online = online;
    return s;
  }
  // Installs on the fixture's engine, the one Frames advances. Tests that loop over cases install
  // on a local engine instead and must step that one themselves.
  AdNetwork& Net(AdSettings s) { return AdNetwork::Install(engine, std::move(s)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame, kFrame);
  }
  // The callbacks run frames later, when the string passed in by the caller is gone, so they
  // capture the name by value.
  void Record(AdObject& ad, const std::string& name) {
    ad.onLoaded = [this, name] { Log(name + ".loaded"); };
    ad.onFailedToLoad = [this, name](const std::string& why) { Log(name + ".failed:" + why); };
  }
  // Callbacks are set before the caller can call Load, so no event is missed. They log to the
  // fixture's events even when the network sits on a local engine, so looping tests clear the log
  // for each case.
  std::shared_ptr<RewardedAd> Rewarded(AdNetwork& net) {
    auto ad = net.CreateRewarded("r");
    Record(*ad, "r");
    ad->onUserEarnedReward = [this] { Log("r.earned"); };
    ad->onClosed = [this] { Log("r.closed"); };
    return ad;
  }
  std::shared_ptr<InterstitialAd> Interstitial(AdNetwork& net) {
    auto ad = net.CreateInterstitial("i");
    Record(*ad, "i");
    ad->onClosed = [this] { Log("i.closed"); };
    return ad;
  }
  void Log(const std::string& what) { events.push_back(what); }

  Engine engine;
  std::vector<std::string> events;
};

TEST_F(AdNetworkTest, InitialiseCompletesOnTheNextFrameNotInsideTheCall) {
  AdNetwork& net = Net(Settings());
  // Zero means not called yet; the first frame run has the count 1, so the two cannot be confused.
  uint64_t doneOn = 0;
  net.Initialize([&] { doneOn = engine.frameCount(); });
  EXPECT_EQ(doneOn, 0u);
  EXPECT_FALSE(net.initialized());
  Frames(1);
  EXPECT_EQ(doneOn, 1u);
  EXPECT_TRUE(net.initialized());
  Frames(3);
  EXPECT_EQ(doneOn, 1u);  // once
}

TEST_F(AdNetworkTest, ALoadTakesItsDelayInFrames) {
  struct Case {
    double delay;
    int framesToLoad;
  };
  // A zero delay still takes one frame, the same as a delay of exactly one frame; 0.5 s at 60
  // frames a second gives 30.
  for (const Case c : {Case{0, 1}, Case{kFrame, 1}, Case{0.5, 30}, Case{1.0, 60}}) {
    SCOPED_TRACE(c.delay);
    // A fresh engine starts its frame count at zero, so loadedOn is also the number of frames
    // since Load.
    Engine local;
    AdSettings s = Settings(c.delay);
    AdNetwork& net = AdNetwork::Install(local, s);
    auto ad = net.CreateInterstitial("i");
    int loadedOn = 0;
    ad->onLoaded = [&] { loadedOn = static_cast<int>(local.frameCount()); };
    ad->Load();
    EXPECT_TRUE(ad->loading());
    // Stops one frame short of the expected one, which shows that the load does not come early.
    for (int i = 0; i < c.framesToLoad - 1; ++i) local.Frame(kFrame, kFrame);
    EXPECT_EQ(loadedOn, 0);
    EXPECT_FALSE(ad->loaded());
    local.Frame(kFrame, kFrame);
    EXPECT_EQ(loadedOn, c.framesToLoad);
    EXPECT_TRUE(ad->loaded());
  }
}

TEST_F(AdNetworkTest, RewardedEarnedComesBeforeClosedAndAnEarlyCloseEarnsNothing) {
  struct Case {
    const char* name;
    int framesBeforeClose;
    std::vector<std::string> expected;
    int earned;
  };
  // The countdown is 5 s, so 300 frames reach its end and earn the reward; 60 frames leave 4 s to
  // run, and 0 frames close before it has moved.
  const std::vector<Case> cases = {
      {"watched to the end", 300, {"r.loaded", "r.earned", "r.closed"}, 1},
      {"closed early", 60, {"r.loaded", "r.closed"}, 0},
      {"closed at once", 0, {"r.loaded", "r.closed"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine local;
    events.clear();
    AdNetwork& net = AdNetwork::Install(local, Settings(0, 5));
    auto ad = Rewarded(net);
    ad->Load();
    local.Frame(kFrame, kFrame);
    ASSERT_TRUE(ad->Show());
    EXPECT_EQ(net.screen().kind, AdScreen::Kind::Rewarded);
    for (int i = 0; i < c.framesBeforeClose; ++i) local.Frame(kFrame, kFrame);
    // Taken after the countdown frames, so an earned event is already counted and only something
    // delivered inside Close could change the size.
    const size_t before = events.size();
    ASSERT_TRUE(net.Close());
    EXPECT_EQ(events.size(), before);  // closed is not delivered inside Close
    EXPECT_EQ(net.screen().kind, AdScreen::Kind::None);
    local.Frame(kFrame, kFrame);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(net.stats().rewardedShown, 1);
    EXPECT_EQ(net.stats().rewardedEarned, c.earned);
    EXPECT_EQ(net.stats().rewardedClosed, 1);
    // 400 frames outlast the whole countdown, so one still running after an early close would show
    // up as a late reward.
    for (int i = 0; i < 400; ++i) local.Frame(kFrame, kFrame);
    EXPECT_EQ(events, c.expected);  // nothing comes later
  }
}

TEST_F(AdNetworkTest, TheRewardedCountdownRunsInGameTime) {
  AdNetwork& net = Net(Settings(0, 2));
  auto ad = Rewarded(net);
  ad->Load();
  Frames(1);
  ASSERT_TRUE(ad->Show());
  Frames(60);
  EXPECT_NEAR(net.screen().countdownRemaining, 1.0, 1e-6);
  EXPECT_TRUE(net.screen().closeAvailable);  // an early close is offered
  EXPECT_FALSE(net.screen().rewardEarned);
  // 60 + 59 = 119 frames, one short of the 120 that make up the two-second countdown, so the
  // reward must not have come yet.
  Frames(59);
  EXPECT_EQ(events, std::vector<std::string>{"r.loaded"});
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"r.loaded", "r.earned"}));
  // Compared exactly, unlike the halfway value above: the countdown must finish on zero with no
  // rounding remainder left from the summed frame steps.
  EXPECT_EQ(net.screen().countdownRemaining, 0);
  EXPECT_TRUE(net.screen().rewardEarned);
  EXPECT_EQ(net.screen().kind, AdScreen::Kind::Rewarded);  // stays until the user closes it
}

TEST_F(AdNetworkTest, AnInterstitialOffersItsCloseAfterFiveSeconds) {
  AdNetwork& net = Net(Settings());
  auto ad = Interstitial(net);
  ad->Load();
  Frames(1);
  ASSERT_TRUE(ad->Show("start_game"));
  // One frame short of 300: the close is not offered and Close refuses, which leaves the advert on
  // screen for the next frame.
  Frames(299);
  EXPECT_FALSE(net.screen().closeAvailable);
  EXPECT_FALSE(net.Close());
  Frames(1);
  EXPECT_TRUE(net.screen().closeAvailable);
  EXPECT_TRUE(net.Close());
  EXPECT_EQ(events, std::vector<std::string>{"i.loaded"});
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"i.loaded", "i.closed"}));
  // Interstitial shows are counted per placement, keyed by the text given to Show.
  EXPECT_EQ(net.stats().interstitialsShown.at("start_game"), 1);

  // The same object loads again after its close.
  EXPECT_FALSE(ad->Show("continue_game"));
  // A show uses up its load, so the advert has to load again, and wait a frame for the answer,
  // before Show succeeds.
  ad->Load();
  Frames(1);
  EXPECT_TRUE(ad->Show("continue_game"));
  // The refused Show before the reload was not counted, or this would be 2.
  EXPECT_EQ(net.stats().interstitialsShown.at("continue_game"), 1);
}

TEST_F(AdNetworkTest, ShowingWhenNotLoadedOrTwiceShowsNothing) {
  AdNetwork& net = Net(Settings());
  auto interstitial = Interstitial(net);
  auto rewarded = Rewarded(net);
  EXPECT_FALSE(interstitial->Show("start_game"));
  EXPECT_FALSE(rewarded->Show());
  EXPECT_EQ(net.screen().kind, AdScreen::Kind::None);
  EXPECT_TRUE(net.stats().interstitialsShown.empty());

  interstitial->Load();
  rewarded->Load();
  Frames(1);
  ASSERT_TRUE(interstitial->Show("start_game"));
  EXPECT_FALSE(interstitial->Show("start_game"));  // one show per load
  EXPECT_FALSE(rewarded->Show());                  // the screen is taken
  // A refusal because the screen is taken does not spend the load; the same load is shown further
  // down.
  EXPECT_TRUE(rewarded->loaded());
  EXPECT_EQ(net.stats().interstitialsShown.at("start_game"), 1);
  EXPECT_EQ(net.stats().rewardedShown, 0);

  // An interstitial accepts Close only once its five seconds have run, which takes these 300
  // frames.
  Frames(300);
  ASSERT_TRUE(net.Close());
  // No frame runs in between: Close frees the screen at once, although the closed event itself is
  // delivered later.
  ASSERT_TRUE(rewarded->Show());
  EXPECT_FALSE(rewarded->Show());
  EXPECT_EQ(net.stats().rewardedShown, 1);
}

TEST_F(AdNetworkTest, LoadsOfflineFailWithTheFailedEvent) {
  AdNetwork& net = Net(Settings(0.1, 5, false));
  auto banner = net.CreateBanner("b");
  Record(*banner, "b");
  auto rewarded = Rewarded(net);
  banner->Load();
  rewarded->Load();
  // 0.1 s at 60 frames a second is 6 frames, by which time both failures have arrived, in the
  // order of the Load calls.
  Frames(6);
  EXPECT_EQ(events, (std::vector<std::string>{"b.failed:offline", "r.failed:offline"}));
  EXPECT_FALSE(rewarded->loaded());
  EXPECT_FALSE(rewarded->Show());
  EXPECT_FALSE(net.bannerShown());
}

TEST_F(AdNetworkTest, LoadsFollowTheReachabilityWhenOnlineIsUnset) {
  // The switch is static and is set before any probe object exists, so it must be switched back
  // for the tests that follow.
  NetworkReachability::ForceOffline(true);
  NetworkReachability reachability("http://127.0.0.1:9");
  AdSettings s = Settings();
  // With no fixed online value, the network takes its answer from the reachability object handed
  // to Install.
  s.online.reset();
  AdNetwork& net = AdNetwork::Install(engine, s, &reachability);
  auto ad = Interstitial(net);
  ad->Load();
  Frames(3);
  // Switched back before the check, so that the forced state does not outlast the frames that need
  // it.
  NetworkReachability::ForceOffline(false);
  EXPECT_EQ(events, std::vector<std::string>{"i.failed:offline"});
}

TEST_F(AdNetworkTest, NetworkReachableAnswersAtOnceFromTheLatestProbe) {
  // Nothing listens on the discard port: the probe's answer is "unreachable".
  NetworkReachability reachability("http://127.0.0.1:9");
  AdSettings s = Settings();
  s.online.reset();
  AdNetwork& net = AdNetwork::Install(engine, s, &reachability);
  EXPECT_TRUE(net.networkReachable()) << "no answer yet: the loads decide";
  // The probe answers in real time, not in game time, so each frame is followed by a short sleep.
  // The loop ends at the first answer and gives up after 400 rounds, at least 2 s.
  for (int i = 0; i < 400 && !reachability.lastAnswer(); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(reachability.lastAnswer().has_value());
  EXPECT_FALSE(net.networkReachable());
  s.online = true;  // the setting wins over the probe
  // New settings apply to the network already installed, and the answer changes without another
  // frame.
  net.SetSettings(s);
  EXPECT_TRUE(net.networkReachable());
}

TEST_F(AdNetworkTest, FillZeroNeverLoadsAndFillDrawsFromTheSeededRandom) {
  AdSettings none = Settings();
  none.fillRate = 0;
  AdNetwork& net = Net(none);
  auto ad = Interstitial(net);
  // Replaces the callback that Interstitial set. It loads again from inside the failure event, and
  // that new load must wait for the next frame: 50 frames then give exactly 50 failures, not an
  // endless loop within one frame.
  ad->onFailedToLoad = [&](const std::string& why) {
    Log("failed:" + why);
    ad->Load();
  };
  ad->Load();
  Frames(50);
  EXPECT_EQ(events.size(), 50u);
  for (const auto& e : events) EXPECT_EQ(e, "failed:no fill");

  // Runs 40 loads at a fill rate of one half and returns the outcomes as a string, L for loaded
  // and F for failed, so that two runs can be compared in one check.
  auto outcomes = [](uint64_t seed) {
    Engine local;
    // The random source is shared, not owned by the engine, so each run seeds it again before its
    // first load; otherwise the second run would continue the first one's sequence.
    Random::Seed(seed);
    AdSettings half;
    half.loadDelaySeconds = 0;
    half.online = true;
    half.fillRate = 0.5;
    AdNetwork& n = AdNetwork::Install(local, half);
    auto a = n.CreateRewarded("r");
    std::string seen;
    a->onLoaded = [&] { seen += 'L'; };
    a->onFailedToLoad = [&](const std::string&) { seen += 'F'; };
    for (int i = 0; i < 40; ++i) {
      a->Load();
      local.Frame(kFrame, kFrame);
    }
    return seen;
  };
  const std::string first = outcomes(7);
  // Equal strings alone would also pass if each load ended the same way, so the next checks ask
  // for both outcomes.
  EXPECT_EQ(first, outcomes(7));
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find('F'), std::string::npos);
}

TEST_F(AdNetworkTest, DestroyingARewardedDropsItsEvents) {
  struct Case {
    const char* name;
    bool showFirst;
    int framesBeforeDestroy;
  };
  // The load takes 30 frames and the countdown 300. The cases destroy the advert 20 frames before
  // its load is due, with 4 s of countdown left, and just after the reward was delivered.
  for (const Case c : {Case{"while loading", false, 10}, Case{"while showing", true, 60},
                       Case{"after the reward", true, 300}}) {
    SCOPED_TRACE(c.name);
    Engine local;
    events.clear();
    AdNetwork& net = AdNetwork::Install(local, Settings(0.5, 5));
    auto ad = Rewarded(net);
    ad->Load();
    if (c.showFirst) {
      for (int i = 0; i < 30; ++i) local.Frame(kFrame, kFrame);
      ASSERT_TRUE(ad->Show());
      // Drops the loaded event, so the snapshot below holds only what came while the advert was
      // showing.
      events.clear();
    }
    for (int i = 0; i < c.framesBeforeDestroy; ++i) local.Frame(kFrame, kFrame);
    // Events already delivered stay, such as the reward in the last case; after Destroy nothing
    // may be added, not even a closed event.
    const std::vector<std::string> before = events;
    ad->Destroy();
    EXPECT_TRUE(ad->destroyed());
    EXPECT_FALSE(ad->loaded());
    // Destroying a showing advert also frees the screen, which is why Close then finds nothing to
    // close.
    EXPECT_EQ(net.screen().kind, AdScreen::Kind::None);
    EXPECT_FALSE(net.Close());
    // Long enough for both the unfinished load and the rest of the countdown to have fired if they
    // were still pending.
    for (int i = 0; i < 400; ++i) local.Frame(kFrame, kFrame);
    EXPECT_EQ(events, before);
    ad->Load();
    EXPECT_FALSE(ad->Show());
  }
}

TEST_F(AdNetworkTest, TheBannerIsOnScreenWhenLoadedAndNotHidden) {
  AdNetwork& net = Net(Settings());
  auto banner = net.CreateBanner("b");
  // Hiding from inside the loaded event must already count for that same frame, so the banner is
  // loaded but not on screen when the frame ends.
  banner->onLoaded = [&] { banner->Hide(); };
  banner->Load();
  EXPECT_FALSE(net.bannerShown());
  Frames(1);
  EXPECT_TRUE(banner->loaded());
  EXPECT_FALSE(net.bannerShown());
  EXPECT_FALSE(net.bannerRect());
  banner->Show();
  EXPECT_TRUE(net.bannerShown());
  engine.SetScreenSize(1080, 2400);
  // The y value counts from the top, so the strip at the foot starts at 2400 - 169 = 2231. The
  // size was set after the load, so the rectangle follows the current screen.
  EXPECT_EQ(net.bannerRect(), (AdRect{0, 2400 - 169, 1080, 169}));
  banner->Hide();
  EXPECT_FALSE(net.bannerShown());
  // Shown again first, so that the last check can only pass because of Destroy and not because of
  // the earlier Hide.
  banner->Show();
  banner->Destroy();
  EXPECT_FALSE(net.bannerShown());
}

TEST(AdaptiveBannerHeightTest, FollowsTheWidthWithinItsBounds) {
  struct Case {
    int w, h, expected;
  };
  // The values fit a height of 50/320 of the width: 1080 gives 168.75, rounded to 169. A width of
  // 200 would give 31.25 and is raised to 50, while the 800 px high screen holds its banner to
  // 120, which is 15% of that height.
  for (const Case c :
       {Case{1080, 2400, 169}, Case{320, 480, 50}, Case{200, 400, 50}, Case{1080, 800, 120}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(AdaptiveBannerHeight(c.w, c.h), c.expected);
  }
}

TEST(ParseAdSettingsTest, ReadsAnySubsetOverTheDefaults) {
  std::string error;
  auto all = ParseAdSettings("fill=0.25,delay=2,countdown=10,online=0", &error);
  ASSERT_TRUE(all) << error;
  EXPECT_EQ(all->fillRate, 0.25);
  EXPECT_EQ(all->loadDelaySeconds, 2);
  EXPECT_EQ(all->countdownSeconds, 10);
  // An empty optional does not equal false, so this also proves that the value was set and not
  // left to follow the reachability.
  EXPECT_EQ(all->online, false);

  auto some = ParseAdSettings("online=1", &error);
  ASSERT_TRUE(some) << error;
  EXPECT_EQ(some->fillRate, 1);
  EXPECT_EQ(some->loadDelaySeconds, 0.5);
  EXPECT_EQ(some->countdownSeconds, 5);
  EXPECT_EQ(some->online, true);
  EXPECT_FALSE(AdSettings{}.online.has_value());  // follows the reachability
}

TEST(ParseAdSettingsTest, RefusesBadText) {
  // Besides plain non-numbers, this covers a fill outside 0 to 1, a negative delay, an unknown key
  // and the empty entries left by a trailing or doubled comma. The texts nan and inf need care
  // because standard number parsing accepts them, and nan also passes a simple less-than-zero
  // test.
  for (const char* text : {"", "fill", "fill=", "fill=2", "fill=-0.1", "fill=x", "delay=-1",
                           "countdown=abc", "online=yes", "online=", "speed=3", "fill=1,",
                           "fill=1,,delay=2", "delay=nan", "delay=inf"}) {
    SCOPED_TRACE(text);
    // Declared anew for each text, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ParseAdSettings(text, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace engine
