/*
 * Simulates adverts that load, fill or fail, show and close on game time. Creating an ad registers
 * it weakly, and StartLoad queues a load for it. At a frame start, Run delivers events posted in
 * earlier frames and then calls Tick, which finishes due loads and advances the advert on screen.
 * `showing_` and `screen_` describe that one advert and are changed together by StartShow, Close
 * and Detach. Handlers may call back into the network, so due work is moved out of the queues
 * before they run.
 */
#include "platform/services/ad_network.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/net/network_reachability.h"

namespace engine {
namespace {

// Slack for times summed from frame steps: a load due at 0.5 s still finishes on the frame whose
// clock reads a hair under 0.5.
constexpr double kTimeEpsilon = 1e-9;

// The whole text must be the number, so "0.5x" fails on `ptr == end`. from_chars also accepts
// "inf" and "nan", which isfinite turns away.
bool ParseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

// Works on a copy of `base`, so a fault in a late item leaves no half-applied settings behind.
// When a key is repeated, the last value wins.
std::optional<AdSettings> ParseAdSettings(std::string_view text, std::string* error,
                                          AdSettings base) {
  auto fail = [&](std::string why) -> std::optional<AdSettings> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  AdSettings s = std::move(base);
  if (text.empty()) return fail("--ads: empty; expected fill=F,delay=S,countdown=S,online=0|1");
  size_t start = 0;
  while (start <= text.size()) {
    // find gives npos for the last item, and min turns that into the text's end. In
    // "fill=0.5,delay=1" the first comma is at 8 and the second pass ends at 16, the size, which
    // stops the loop.
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos)
      return fail("--ads: \"" + std::string(item) + "\" is not key=value");
    const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
    double number = 0;
    if (key == "fill") {
      if (!ParseNumber(value, number) || number < 0 || number > 1)
        return fail("--ads: fill must be a number from 0 to 1, not \"" + std::string(value) + "\"");
      s.fillRate = number;
    } else if (key == "delay" || key == "countdown") {
      if (!ParseNumber(value, number) || number < 0)
        return fail("--ads: " + std::string(key) + " must be seconds (0 or more), not \"" +
                    std::string(value) + "\"");
      (key == "delay" ? s.loadDelaySeconds : s.countdownSeconds) = number;
    } else if (key == "online") {
      if (value != "0" && value != "1")
        return fail("--ads: online must be 0 or 1, not \"" + std::string(value) + "\"");
      s.online = value == "1";
    } else {
      return fail("--ads: unknown key \"" + std::string(key) +
                  "\"; expected fill, delay, countdown or online");
    }
    // Tested here rather than by the loop condition, so that a trailing comma leads to one more,
    // empty item, which is then refused as not key=value.
    if (comma == text.size()) break;
  }
  return s;
}

int AdaptiveBannerHeight(int screenWidth, int screenHeight) {
  const int wanted = static_cast<int>(std::lround(screenWidth * 50.0 / 320.0));
  // The floor of 50 keeps the upper bound from dropping below the lower one, which std::clamp
  // requires. A 1080x1920 screen wants 169 and may have 288, so it gets 169; 1920x1080 wants 300
  // but is held to 162.
  const int most = std::max(50, static_cast<int>(screenHeight * 0.15));
  return std::clamp(wanted, 50, most);
}

const char* AdScreenKindName(AdScreen::Kind kind) {
  switch (kind) {
    case AdScreen::Kind::Interstitial:
      return "interstitial";
    case AdScreen::Kind::Rewarded:
      return "rewarded";
    case AdScreen::Kind::None:
      break;
  }
  return "none";
}

// --- ad objects ---

AdObject::AdObject(AdNetwork* network, std::string unitId)
    : network_(network), unitId_(std::move(unitId)) {}

AdObject::~AdObject() = default;

// Asking again while a load is under way replaces it: the new generation makes Tick discard the
// older entry. An advert already loaded is given up at once, so a visible banner disappears until
// the new load fills.
void AdObject::StartLoad() {
  if (!network_ || destroyed_) return;
  loaded_ = false;
  loading_ = true;
  ++loadGeneration_;
  network_->BeginLoad(*this);
}

// The handlers are copied before the call, so one that replaces or clears its own callback doesn't
// destroy the function it is running in. `reason` is ignored when the load filled.
void AdObject::LoadFinished(bool filled, const char* reason) {
  loading_ = false;
  loaded_ = filled;
  if (filled) {
    if (auto handler = onLoaded) handler();
  } else if (auto handler = onFailedToLoad) {
    handler(reason);
  }
}

void BannerAd::Load() { StartLoad(); }
void BannerAd::Show() { hidden_ = false; }
void BannerAd::Hide() { hidden_ = true; }
void BannerAd::Destroy() {
  if (network_) network_->Detach(*this);
}

void InterstitialAd::Load() { StartLoad(); }
void InterstitialAd::Destroy() {
  if (network_) network_->Detach(*this);
}

// The tag is counted only after StartShow accepts, so refused shows leave the stats alone. An
// empty tag is counted under the empty key.
bool InterstitialAd::Show(const std::string& tag) {
  if (!network_ || !network_->StartShow(*this, AdScreen::Kind::Interstitial)) return false;
  ++network_->stats_.interstitialsShown[tag];
  return true;
}

void RewardedAd::Load() { StartLoad(); }
void RewardedAd::Destroy() {
  if (network_) network_->Detach(*this);
}

bool RewardedAd::Show() {
  if (!network_ || !network_->StartShow(*this, AdScreen::Kind::Rewarded)) return false;
  ++network_->stats_.rewardedShown;
  return true;
}

// --- the network ---

AdNetwork& AdNetwork::Install(Engine& engine, AdSettings settings,
                              NetworkReachability* reachability) {
  if (AdNetwork* there = engine.module<AdNetwork>()) return *there;
  return engine.AddModule<AdNetwork>(engine, std::move(settings), reachability);
}

AdNetwork::AdNetwork(Engine& engine, AdSettings settings, NetworkReachability* reachability)
    : engine_(engine), settings_(std::move(settings)), reachability_(reachability) {}

// Callers own the ads and may keep them longer than the network, so the back pointers of those
// still alive are cleared; their methods test for null.
AdNetwork::~AdNetwork() {
  for (auto& weak : objects_)
    if (auto ad = weak.lock()) ad->network_ = nullptr;
}

// Repeated calls before delivery restart the wait and collect their callbacks, which then run
// together in call order. An empty `done` still marks the network initialized.
void AdNetwork::Initialize(std::function<void()> done) {
  initFrame_ = engine_.frameCount();
  initPending_ = true;
  if (done) initDone_.push_back(std::move(done));
}

// The ad must be owned by a shared_ptr from the start, because BeginLoad and StartShow use
// weak_from_this. The list keeps only a weak reference, so registration doesn't prolong the ad's
// life.
template <class T>
static std::shared_ptr<T> Make(AdNetwork* network, std::string unitId,
                               std::vector<std::weak_ptr<AdObject>>& objects) {
  auto ad = std::make_shared<T>(network, std::move(unitId));
  objects.push_back(ad);
  return ad;
}

std::shared_ptr<BannerAd> AdNetwork::CreateBanner(std::string unitId) {
  return Make<BannerAd>(this, std::move(unitId), objects_);
}
std::shared_ptr<InterstitialAd> AdNetwork::CreateInterstitial(std::string unitId) {
  return Make<InterstitialAd>(this, std::move(unitId), objects_);
}
std::shared_ptr<RewardedAd> AdNetwork::CreateRewarded(std::string unitId) {
  return Make<RewardedAd>(this, std::move(unitId), objects_);
}

void AdNetwork::Post(const std::shared_ptr<AdObject>& target, std::function<void()> run) {
  pending_.push_back({engine_.frameCount(), target, std::move(run)});
}

// The due time and any fixed online setting are taken now, so later changes to the settings don't
// affect this load. An empty `reachable` means the answer is still awaited, and Tick holds the
// load back until it arrives.
void AdNetwork::BeginLoad(AdObject& ad) {
  Load load{ad.weak_from_this(), ad.loadGeneration_, engine_.time() + settings_.loadDelaySeconds,
            settings_.online};
  if (!load.reachable) {
    if (!reachability_) {
      load.reachable = true;
    } else {
      // The probe answers at a frame start; the load waits for it when it is slower.
      const uint64_t generation = ad.loadGeneration_;
      // The callback can outlive both the ad and the network. It holds the ad weakly and tests
      // `alive` before touching any member through `this`.
      std::weak_ptr<AdObject> target = ad.weak_from_this();
      std::weak_ptr<int> alive = token_;
      reachability_->Check([this, alive, target, generation](bool reachable) {
        if (alive.expired()) return;
        // Generations are counted per ad, so two ads can share a number; the pair of owner_before
        // tests checks that both weak pointers refer to the same ad, without locking them.
        for (auto& l : loads_)
          if (l.generation == generation && !l.target.owner_before(target) &&
              !target.owner_before(l.target))
            l.reachable = reachable;
      });
    }
  }
  loads_.push_back(std::move(load));
}

// One full-screen advert at a time: a refusal changes nothing, so the ad stays loaded for a later
// try. An interstitial starts without a close control and gets it from Tick, while a rewarded
// video can be closed from the start.
bool AdNetwork::StartShow(AdObject& ad, AdScreen::Kind kind) {
  if (ad.destroyed_ || !ad.loaded_ || screen_.kind != AdScreen::Kind::None) return false;
  ad.loaded_ = false;  // one show per load
  showing_ = ad.weak_from_this();
  shownAt_ = engine_.time();
  screen_ = AdScreen{};
  screen_.kind = kind;
  screen_.unitId = ad.unitId_;
  if (kind == AdScreen::Kind::Rewarded) {
    screen_.countdownRemaining = settings_.countdownSeconds;
    screen_.closeAvailable = true;
  }
  return true;
}

// Taking an advert off the screen this way posts no onClosed. The pointer comparison leaves
// another ad's show untouched.
void AdNetwork::Detach(AdObject& ad) {
  ad.destroyed_ = true;
  ad.loaded_ = ad.loading_ = false;
  if (auto shown = showing_.lock(); shown.get() == &ad) {
    showing_.reset();
    screen_ = AdScreen{};
  }
  // Its pending events and loads are dropped as they come up: they find the object destroyed.
}

bool AdNetwork::Close() {
  auto shown = showing_.lock();
  if (!shown || !screen_.closeAvailable) return false;
  // Read before the reset below, which sets the kind back to None.
  const AdScreen::Kind kind = screen_.kind;
  showing_.reset();
  screen_ = AdScreen{};
  if (kind == AdScreen::Kind::Rewarded) {
    auto rewarded = std::static_pointer_cast<RewardedAd>(shown);
    // The captured pointer keeps the ad alive until its event comes up, even if the caller lets go
    // after closing. `rewardedClosed` is counted on delivery, so an ad destroyed in between isn't
    // counted.
    Post(shown, [this, rewarded] {
      ++stats_.rewardedClosed;
      if (auto handler = rewarded->onClosed) handler();
    });
  } else {
    auto interstitial = std::static_pointer_cast<InterstitialAd>(shown);
    Post(shown, [interstitial] {
      if (auto handler = interstitial->onClosed) handler();
    });
  }
  return true;
}

bool AdNetwork::networkReachable() {
  if (settings_.online) return *settings_.online;
  if (!reachability_) return true;
  // The null callback means nobody waits for this probe; the line below answers from what is known
  // already.
  if (!reachability_->cached()) reachability_->Check(nullptr);
  return reachability_->lastAnswer().value_or(true);
}

bool AdNetwork::bannerShown() const {
  for (auto& weak : objects_) {
    auto ad = weak.lock();
    if (auto* banner = dynamic_cast<BannerAd*>(ad.get()); banner && banner->visible()) return true;
  }
  return false;
}

std::optional<AdRect> AdNetwork::bannerRect() const {
  if (!bannerShown()) return std::nullopt;
  const int w = engine_.screenWidth(), h = engine_.screenHeight();
  // The banner height is never under 50, so this min keeps the strip inside a screen that is lower
  // than that. On 1080x1920 the result is y 1751, height 169.
  const int height = std::min(h, AdaptiveBannerHeight(w, h));
  return AdRect{0, h - height, w, height};
}

void AdNetwork::Run(FramePhase phase) {
  if (phase != FramePhase::FrameStart) return;
  const uint64_t frame = engine_.frameCount();

  if (initPending_ && frame > initFrame_) {
    initPending_ = false;
    stats_.initialized = true;
    // Moved out first, so a callback that calls Initialize again adds to a fresh list for the next
    // frame start.
    auto done = std::move(initDone_);
    initDone_.clear();
    for (auto& d : done) d();
  }

  // Events of earlier frames, in the order they were caused; those posted now wait a frame.
  std::vector<Pending> due;
  // Stable, so events keep their posting order. One posted at frame count 10 is run when the count
  // is 11; one posted by a handler during this pass carries the current count and stays queued.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [frame](const Pending& p) { return p.frame < frame; });
  due.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(split));
  pending_.erase(pending_.begin(), split);
  for (auto& p : due) {
    auto target = p.target.lock();
    // Checked just before each call, because an earlier handler in this loop may have destroyed
    // the target.
    if (target && !target->destroyed_) p.run();
  }

  Tick();
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::weak_ptr<AdObject>& w) { return w.expired(); }),
                 objects_.end());
}

void AdNetwork::Tick() {
  const double now = engine_.time();

  // Loads that are due and know their reachability finish now, in the order they started.
  std::vector<Load> finished;
  for (auto it = loads_.begin(); it != loads_.end();) {
    auto target = it->target.lock();
    // Drops loads whose ad is gone or destroyed, and those replaced by a newer StartLoad on the
    // same ad.
    if (!target || target->destroyed_ || target->loadGeneration_ != it->generation) {
      it = loads_.erase(it);
    } else if (now + kTimeEpsilon >= it->due && it->reachable) {
      finished.push_back(std::move(*it));
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& load : finished) {
    auto target = load.target.lock();
    // Repeats the test above, since a handler run earlier in this loop may have destroyed this ad
    // or started a new load on it.
    if (!target || target->destroyed_ || target->loadGeneration_ != load.generation) continue;
    if (!*load.reachable) {
      target->LoadFinished(false, "offline");
      continue;
    }
    // Rates of 0 and 1 are settled without drawing a number, so they leave the random sequence
    // untouched.
    const bool filled = settings_.fillRate >= 1.0 ||
                        (settings_.fillRate > 0.0 && Random::value() < settings_.fillRate);
    target->LoadFinished(filled, "no fill");
  }

  auto shown = showing_.lock();
  if (!shown || shown->destroyed_) return;
  screen_.elapsedSeconds = now - shownAt_;
  if (screen_.kind == AdScreen::Kind::Interstitial) {
    screen_.closeAvailable = screen_.elapsedSeconds + kTimeEpsilon >= kInterstitialCloseSeconds;
  } else if (screen_.kind == AdScreen::Kind::Rewarded && !screen_.rewardEarned) {
    // Measured from the start of the show rather than subtracted per frame, so rounding doesn't
    // build up: with 5 s, 1.2 s in leaves 3.8.
    screen_.countdownRemaining = std::max(0.0, settings_.countdownSeconds - screen_.elapsedSeconds);
    if (screen_.countdownRemaining <= kTimeEpsilon) {
      screen_.countdownRemaining = 0;
      // Set before the handler runs, and the branch requires it to be false, so a show pays its
      // reward once.
      screen_.rewardEarned = true;
      ++stats_.rewardedEarned;
      auto rewarded = std::static_pointer_cast<RewardedAd>(shown);
      if (auto handler = rewarded->onUserEarnedReward) handler();
    }
  }
}

}  // namespace engine
