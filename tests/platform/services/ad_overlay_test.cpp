#include "platform/services/ad_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/scene.h"
#include "platform/device/desktop_device.h"
#include "platform/device/toast_overlay.h"
#include "platform/host/host.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"
#include "platform/render/sorting_layers.h"
#include "platform/services/ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_test_scene.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// What the game under an advert hears: presses on its UI and its collider.
struct GameEar : Cloneable<GameEar>, IPointerDownHandler, IPointerUpHandler {
  Log* log = nullptr;
  void OnPointerDown(PointerEventData&) override { log->push_back("down"); }
  void OnPointerUp(PointerEventData&) override { log->push_back("up"); }
  void OnMouseDown() override { log->push_back("press"); }
  void OnMouseUp() override { log->push_back("release"); }
};

// And the touches it reads from Input, as they begin and end.
struct InputEar : Cloneable<InputEar> {
  Log* log = nullptr;
  void Update() override {
    for (int i = 0; i < Input::touchCount(); ++i) {
      const TouchPhase phase = Input::GetTouch(i).phase;
      if (phase == TouchPhase::Began) log->push_back("touch:began");
      if (phase == TouchPhase::Ended) log->push_back("touch:ended");
      if (phase == TouchPhase::Canceled) log->push_back("touch:canceled");
    }
  }
};

// A game screen (a full-screen button with a collider behind it, as a menu over the board) with
// the advert network and its overlay, on a 540 x 1200 screen.
struct AdScene : uitest::UiScene {
  Log game, ads;
  AdNetwork* network = nullptr;
  Ref<AdOverlay> overlay;

  explicit AdScene(int w = 540, int h = 1200) : UiScene(w, h) {
    Physics2D::Install(engine);
    AdSettings settings;
    settings.loadDelaySeconds = 0;
    settings.online = true;
    network = &AdNetwork::Install(engine, settings);
    overlay = AdOverlay::Create();
    auto button = Box("MenuButton", nullptr, {0, 0}, {1080, 2400});
    button->AddComponent<Button>()->onClick.push_back([this] { game.push_back("click"); });
    button->AddComponent<GameEar>()->log = &game;
    auto piece = GameObject::Create("Piece");
    piece->AddComponent<BoxCollider2D>()->size = {2, 2};
    piece->AddComponent<GameEar>()->log = &game;
    GameObject::Create("Reader")->AddComponent<InputEar>()->log = &game;
    Frame();
  }

  std::shared_ptr<InterstitialAd> ShowInterstitial() {
    auto ad = network->CreateInterstitial("i");
    ad->onClosed = [this] { ads.push_back("closed"); };
    ad->Load();
    Frame();
    EXPECT_TRUE(ad->Show());
    return ad;
  }
  std::shared_ptr<RewardedAd> ShowRewarded() {
    auto ad = network->CreateRewarded("r");
    ad->onUserEarnedReward = [this] { ads.push_back("earned"); };
    ad->onClosed = [this] { ads.push_back("closed"); };
    ad->Load();
    Frame();
    EXPECT_TRUE(ad->Show());
    return ad;
  }
  // Taps a node as an input script does ("F tap NAME"); false when there is none to tap.
  bool TapNode(const std::string& name) {
    auto go = GameObject::Find(name);
    Vector2 at;
    if (!go || !UiScreenCenter(*go, at)) return false;
    Tap(at);
    return true;
  }
  Vector2 middle() const { return {270, 600}; }
  Log TakeGame() {
    Log out;
    out.swap(game);
    return out;
  }
};

const Log kTapOnTheGame{"down", "press", "touch:began", "up", "click", "release", "touch:ended"};

// The whole story of an interstitial over a screen the player is touching.
TEST(AdOverlay, AnInterstitialLetsGoOfTheGameTakesEveryTouchAndClosesAfterFiveSeconds) {
  AdScene s;
  s.Down(s.middle());
  EXPECT_EQ(s.TakeGame(), (Log{"down", "press", "touch:began"}));

  auto ad = s.ShowInterstitial();
  s.Frame();  // drawn; the capture holds from the next frame
  s.Frame();
  EXPECT_EQ(s.TakeGame(), (Log{"up", "release", "touch:canceled"})) << "let go once, no click";
  s.Move(s.middle() + Vector2(60, 0));
  s.Up();
  s.Tap(s.middle());
  EXPECT_EQ(s.TakeGame(), Log{});

  // The close waits for five seconds of game time, counting them down in its place.
  ASSERT_TRUE(s.overlay->fullScreen()->activeInHierarchy());
  Log countdown;
  int frames = 6;  // since the show
  while (!GameObject::Find("AdClose") && frames < 400) {
    const std::string& text = s.overlay->closeCountdownText()->text;
    if (countdown.empty() || countdown.back() != text) countdown.push_back(text);
    s.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 300);
  EXPECT_EQ(countdown, (Log{"Close in 5", "Close in 4", "Close in 3", "Close in 2", "Close in 1"}));
  EXPECT_FALSE(s.overlay->closeCountdown()->activeSelf());

  // The tap on the close lands on nothing under it, also as it lifts.
  ASSERT_TRUE(s.TapNode("AdClose"));
  EXPECT_EQ(s.network->screen().kind, AdScreen::Kind::None);
  EXPECT_FALSE(s.overlay->fullScreen()->activeSelf());
  s.Frame();
  EXPECT_EQ(s.ads, Log{"closed"});
  EXPECT_EQ(s.TakeGame(), Log{});
  s.Tap(s.middle());
  EXPECT_EQ(s.TakeGame(), kTapOnTheGame);
}

TEST(AdOverlay, ARewardedVideoCountsDownToItsRewardAndClosesAtAnyTime) {
  struct Case {
    double closeAfter;
    Log headlines, events;
  };
  const Case cases[] = {
      {2.5, {"Reward in 5", "Reward in 4", "Reward in 3"}, {"closed"}},
      {6.0,
       {"Reward in 5", "Reward in 4", "Reward in 3", "Reward in 2", "Reward in 1", "Reward earned"},
       {"earned", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeAfter);
    AdScene s;
    auto ad = s.ShowRewarded();
    s.Frame();
    ASSERT_TRUE(GameObject::Find("AdClose")) << "a rewarded video can always be closed";
    EXPECT_FALSE(s.overlay->closeCountdown()->activeSelf());
    Log headlines;
    float lastFill = 0;
    for (int frames = 1; frames < c.closeAfter * 60; frames += 2) {
      const std::string& text = s.overlay->headline()->text;
      if (headlines.empty() || headlines.back() != text) headlines.push_back(text);
      const float fill = uitest::RT(s.overlay->progressFill())->rect().width;
      EXPECT_GE(fill, lastFill);
      lastFill = fill;
      s.Tap(s.middle());  // the game hears none of these
    }
    EXPECT_EQ(headlines, c.headlines);
    EXPECT_EQ(s.ads, (c.events.size() == 2 ? Log{"earned"} : Log{}));
    ASSERT_TRUE(s.TapNode("AdClose"));
    s.Frame();
    EXPECT_EQ(s.ads, c.events);
    EXPECT_EQ(s.TakeGame(), Log{});
    EXPECT_FALSE(GameObject::Find("AdClose"));
  }
}

TEST(AdOverlay, TheBannerLiesOverTheNetworksRectOnEveryScreen) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{540, 1200}, Size{1080, 2400}, Size{1080, 1920}, Size{720, 1600}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    AdScene s(size.w, size.h);
    auto banner = s.network->CreateBanner("b");
    banner->Load();
    EXPECT_FALSE(s.overlay->banner()->activeSelf());
    s.Frame();
    s.Frame();
    ASSERT_TRUE(s.overlay->banner()->activeSelf());
    const AdRect rect = *s.network->bannerRect();
    Vector3 corners[4];
    uitest::RT(s.overlay->banner())->GetWorldCorners(corners);
    const Vector3 lo = s.camera->WorldToScreenPoint(corners[0]);
    const Vector3 hi = s.camera->WorldToScreenPoint(corners[2]);
    // Screen pixels from the bottom against the network's from the top.
    EXPECT_NEAR(lo.x, rect.x, 0.5);
    EXPECT_NEAR(hi.x, rect.x + rect.w, 0.5);
    EXPECT_NEAR(lo.y, size.h - rect.y - rect.h, 0.5);
    EXPECT_NEAR(hi.y, size.h - rect.y, 0.5);
    EXPECT_FALSE(s.overlay->fullScreen()->activeSelf());
    // Like a toast, the banner leaves its touches to what lies under it.
    s.TakeGame();
    s.Tap(Vector2(lo + hi) / 2.0f);
    EXPECT_EQ(s.TakeGame(), (Log{"down", "touch:began", "up", "click", "touch:ended"}));

    banner->Hide();
    s.Frame();
    EXPECT_FALSE(s.overlay->banner()->activeSelf());
    banner->Show();
    s.Frame();
    EXPECT_TRUE(s.overlay->banner()->activeSelf());
    banner->Destroy();
    s.Frame();
    EXPECT_FALSE(s.overlay->banner()->activeSelf());
  }
}

// A scene of its own: a camera and a canvas filled by one button.
int nextClicks = 0;
void BuildNext() {
  auto cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  auto canvas = CreateUIObject("NextCanvas", nullptr);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<CanvasScaler>();
  auto button = CreateUIObject("NextButton", canvas->transform());
  uitest::RT(button)->SetSizeDelta({1080, 2400});
  button->AddComponent<Image>();
  button->AddComponent<Button>()->onClick.push_back([] { ++nextClicks; });
}

TEST(AdOverlay, AnAdvertShowingThroughASceneLoadKeepsEveryTouch) {
  AdScene s;
  nextClicks = 0;
  SceneManager::RegisterScene("AdOverlayNext", BuildNext);
  auto ad = s.ShowInterstitial();
  s.Frame();
  SceneManager::LoadScene("AdOverlayNext");
  s.Frame();
  ASSERT_TRUE(GameObject::Find("NextButton"));
  ASSERT_TRUE(s.overlay.alive());
  EXPECT_TRUE(s.overlay->fullScreen()->activeInHierarchy());
  EXPECT_EQ(s.engine.input().capture(), s.overlay->owner());
  EXPECT_FALSE(s.TapNode("AdClose"));
  ASSERT_TRUE(s.TapNode("NextButton"));
  for (int f = 0; f < 300 && !GameObject::Find("AdClose"); ++f) s.Frame();
  EXPECT_EQ(nextClicks, 0);

  ASSERT_TRUE(s.TapNode("AdClose"));
  s.Frame();
  EXPECT_EQ(s.ads, Log{"closed"});
  ASSERT_TRUE(s.TapNode("NextButton"));
  EXPECT_EQ(nextClicks, 1);
}

// ---- drawn through the headless host, as the game's screenshots are ----

Vector4 Color(const test::Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }
test::Rgba Rgba(Vector4 c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return {byte(c.x), byte(c.y), byte(c.z), 255};
}

// Adverts over a scene whose canvas lies on a sorting layer drawn after "Default" (as a game's
// "UI" layer), on a 270 x 600 screen (a quarter of the reference: 0.25 pixels a canvas unit).
// The picture is a flat colour in an assets folder of the test's own.
class AdOverlayDrawing : public ::testing::Test {
 protected:
  static constexpr int kW = 270, kH = 600;
  const test::Rgba kPicture{200, 40, 160}, kScene{40, 170, 60};

  void SetUp() override {
    std::vector<uint8_t> flat(64 * 64 * 4);
    for (size_t i = 0; i < flat.size(); i += 4) {
      flat[i] = static_cast<uint8_t>(kPicture.r);
      flat[i + 1] = static_cast<uint8_t>(kPicture.g);
      flat[i + 2] = static_cast<uint8_t>(kPicture.b);
      flat[i + 3] = 255;
    }
    std::filesystem::create_directories(assets / "pictures");
    std::string error;
    ASSERT_TRUE(Renderer::WritePng(assets / "pictures/default.png", 64, 64, flat, &error)) << error;
    savedAssets_ = Application::assetsPath;
    Application::assetsPath = assets.path();

    engine.SetScreenSize(kW, kH);
    test::MakeCamera();
    EventSystem::Install(engine);
    AdSettings settings;
    settings.loadDelaySeconds = 0;
    settings.online = true;
    network = &AdNetwork::Install(engine, settings);
    overlay = AdOverlay::Create();
    auto canvas = CreateUIObject("SceneCanvas", nullptr);
    auto c = canvas->AddComponent<Canvas>();
    c->sortingLayerID = SortingLayers::Register("AdOverlayDrawingTop");
    c->sortingOrder = 32000;
    canvas->AddComponent<CanvasScaler>();
    auto fill = CreateUIObject("SceneFill", canvas->transform());
    uitest::RT(fill)->SetSizeDelta({4000, 4000});
    fill->AddComponent<Image>()->color = Color(kScene);
  }
  void TearDown() override { Application::assetsPath = savedAssets_; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60, 1.0 / 60);
  }
  test::Picture Shoot(const std::string& stem) { return test::Shoot(*host, engine, stem); }

  TempFolder assets{"ad-overlay-assets"};
  std::string savedAssets_;
  Engine engine;
  std::unique_ptr<Host> host = CreateHeadlessHost(HostOptions{true, kW, kH, "t"});
  AdNetwork* network = nullptr;
  Ref<AdOverlay> overlay;
};

TEST_F(AdOverlayDrawing, TheBannerShowsOurPictureInAStripOverTheScene) {
  auto banner = network->CreateBanner("b");
  banner->Load();
  Frames(2);
  ASSERT_TRUE(overlay->hasPicture());
  const test::Picture pic = Shoot("ad_banner");
  const AdRect rect = *network->bannerRect();  // 50 px at the foot
  ASSERT_EQ(rect.y, kH - 50);
  EXPECT_TRUE(test::Near(pic.At(kW / 2, rect.y - 4), kScene)) << "the scene above the strip";
  EXPECT_TRUE(test::Near(pic.At(2, kH - 2), Rgba(overlay->look().bannerFill)));
  EXPECT_TRUE(test::Near(pic.At(28, kH - 25), kPicture)) << pic.At(28, kH - 25);
}

TEST_F(AdOverlayDrawing, AFullScreenAdvertCoversTheTopCanvasAndAToastStaysOverIt) {
  auto ad = network->CreateInterstitial("i");
  ad->Load();
  Frames(1);
  ASSERT_TRUE(ad->Show());
  Frames(2);
  test::Picture pic = Shoot("ad_interstitial");
  const test::Rgba backdrop = Rgba(overlay->look().backdrop);
  // The picture's middle is 150 units over the screen's; the foot is the backdrop.
  EXPECT_TRUE(test::Near(pic.At(kW / 2, kH / 2 - 38), kPicture)) << pic.At(kW / 2, kH / 2 - 38);
  EXPECT_TRUE(test::Near(pic.At(kW / 2, kH - 20), backdrop)) << pic.At(kW / 2, kH - 20);

  DesktopDevice device(true);
  device.ShowToast("Ad is not ready!", false);
  Frames(20);
  pic = Shoot("ad_interstitial_toast");
  const int toastY = kH - 1 - static_cast<int>(ToastOverlay::Look{}.bottom * kH / 2400);
  EXPECT_FALSE(test::Near(pic.At(kW / 2, toastY), backdrop)) << "the toast is over the advert";

  // Without the picture, a panel of the look's colour stands in for it.
  AdOverlay::Look look = overlay->look();
  look.picture = "pictures/none.png";
  overlay->SetLook(look);
  Frames(1);
  EXPECT_FALSE(overlay->hasPicture());
  pic = Shoot("ad_interstitial_no_picture");
  EXPECT_TRUE(test::Near(pic.At(kW / 2, kH / 2 - 38), Rgba(look.missingPicture)));
}

}  // namespace
}  // namespace engine
