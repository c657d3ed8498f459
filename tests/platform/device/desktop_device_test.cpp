/*
 * Checks what the desktop device does with addresses, shared text and toasts. The device keeps a
 * list of requests and a toast history, and the tests read those rather than a real browser or
 * clipboard. Toasts need an Engine: showing one creates an overlay object, found here by its name,
 * and frames then move the queue along and switch the pill on and off. The last tests render a
 * picture and compare pixels to prove that the pill is drawn on top.
 */
#include "platform/device/desktop_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/device/toast_overlay.h"
#include "platform/host/host.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/sorting_layers.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_test_scene.h"

namespace engine {
namespace {

// The sink captures this, so the object must stay where it was built. The destructor resets the
// sink before lines is destroyed; otherwise a later log call would write into a dead vector.
// Captures must not overlap, as the end of one removes whichever sink is set.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    Debug::SetSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() { Debug::SetSink(nullptr); }
};

TEST(DesktopDevice, OnlyHttpAndHttpsAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // Covers both accepted schemes, an upper-case one, other schemes, an address with nothing after
  // the slashes, a scheme that merely begins with "https", a leading space and an empty string.
  const Case cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org/store?id=1", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=x", false},
      {"ftp://example.org/", false},
      {"https://", false},
      {"httpsx://example.org", false},
      {" https://example.org", false},
      {"", false},
  };
  DesktopDevice device(true);
  LogCapture log;
  size_t recorded = 0;
  for (const Case& c : cases) {
    // Cleared for each address, so that the count of one line below belongs to this case alone.
    log.lines.clear();
    EXPECT_EQ(device.OpenUrl(c.url), c.opened) << c.url;
    if (c.opened) {
      // A running total: an accepted address adds exactly one request, and a refused one must
      // leave the list as it was and log one line instead.
      ++recorded;
      ASSERT_EQ(device.requests().size(), recorded);
      EXPECT_EQ(device.requests().back().kind, DesktopDevice::Request::Kind::OpenUrl);
      EXPECT_EQ(device.requests().back().text, c.url);
    } else {
      EXPECT_EQ(device.requests().size(), recorded) << c.url;
      ASSERT_EQ(log.lines.size(), 1u) << c.url;
      EXPECT_NE(log.lines[0].find("url-refused"), std::string::npos);
    }
  }
}

// Without a window system even a windowed device records: tests never start a browser.
TEST(DesktopDevice, NoWindowSystemNoBrowser) {
  EXPECT_FALSE(DesktopDevice(true).reachesSystem());
  DesktopDevice device(false);
  // ctest runs with SDL's offscreen driver; by hand on a desktop, this would open a browser.
  if (device.reachesSystem()) GTEST_SKIP() << "SDL has a window system here";
  // Recording counts as success, so the caller gets true although no browser starts.
  EXPECT_TRUE(device.OpenUrl("https://example.org/"));
  ASSERT_EQ(device.requests().size(), 1u);
}

TEST(DesktopDevice, HeadlessSharingRecordsTheClipboardAndToasts) {
  Engine e;
  DesktopDevice device(true);
  // The recorded text is the message alone; the subject and the chooser title are kept in fields
  // of their own.
  device.ShareText("I finished a puzzle! https://example.org/app", "Puzzle", "Share your score");
  ASSERT_EQ(device.requests().size(), 1u);
  EXPECT_EQ(device.requests()[0].kind, DesktopDevice::Request::Kind::Clipboard);
  EXPECT_EQ(device.requests()[0].text, "I finished a puzzle! https://example.org/app");
  EXPECT_EQ(device.requests()[0].subject, "Puzzle");
  EXPECT_EQ(device.requests()[0].chooserTitle, "Share your score");
  // The toast goes up during a frame, so one is run before the history is read.
  e.Frame(1.0 / 60, 1.0 / 60);
  ASSERT_EQ(device.toasts().history().size(), 1u);
  EXPECT_EQ(device.toasts().history()[0].text, DesktopDevice::kCopiedToast);
  EXPECT_FALSE(device.toasts().history()[0].isLong);
}

// The overlay is made on the first toast and kept by every scene load; the toast on screen
// stays up through a load for its whole duration.
TEST(ToastOverlay, SurvivesASceneLoadWithTheToastOnScreen) {
  Engine e;
  SceneManager::RegisterScene("ToastNext", [] { GameObject::Create("fresh"); });
  DesktopDevice device(true);
  device.ShowToast("Thanks for your feedback!", false);
  device.ShowToast("second", true);
  // Found before any frame has run: ShowToast itself creates the overlay.
  auto overlay = GameObject::Find("ToastOverlay");
  ASSERT_TRUE(overlay);
  e.Frame(1.0 / 60, 1.0 / 60);
  auto pill = overlay->GetComponent<ToastOverlay>()->pill();
  EXPECT_TRUE(pill->activeSelf());
  SceneManager::LoadScene("ToastNext");
  // Together with the frame above this makes 61 frames, about 1.02 s, so the short toast, which
  // lasts 2 s, must still be up after the load.
  for (int f = 0; f < 60; ++f) e.Frame(1.0 / 60, 1.0 / 60);
  ASSERT_TRUE(GameObject::Find("fresh"));
  ASSERT_TRUE(overlay.alive());
  EXPECT_TRUE(pill->activeSelf());
  EXPECT_EQ(overlay->GetComponent<ToastOverlay>()->label()->text, "Thanks for your feedback!");
  // Now 121 frames have run, just over 2 s, and the queue has moved on to the second toast.
  for (int f = 0; f < 60; ++f) e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(overlay->GetComponent<ToastOverlay>()->label()->text, "second");
  // Four seconds outlast the long toast's 3.5 s, and with nothing left waiting the pill is
  // switched off.
  for (int f = 0; f < 60 * 4; ++f) e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(pill->activeSelf());
  EXPECT_EQ(device.toasts().history().size(), 2u);
}

TEST(ToastOverlay, TakesTheGamesLookAfterItWasMade) {
  Engine e;
  DesktopDevice device(true);
  device.ShowToast("a", true);
  // Half a second into a long toast of 3.5 s, so the new look reaches an overlay that already
  // exists and is on screen.
  for (int f = 0; f < 30; ++f) e.Frame(1.0 / 60, 1.0 / 60);
  ToastOverlay::Look look;
  look.pill = {0.9f, 0.44f, 0.37f, 1.0f};
  look.fontSize = 50;
  device.SetToastLook(look);
  e.Frame(1.0 / 60, 1.0 / 60);
  auto overlay = GameObject::Find("ToastOverlay")->GetComponent<ToastOverlay>();
  EXPECT_EQ(overlay->pill()->GetComponent<Image>()->color, look.pill);
  EXPECT_EQ(overlay->label()->fontSize, 50);
}

TEST(Device, TheDesktopOneUnlessAnotherIsInstalled) {
  // Installing null brings the desktop device back, which gives the test a known start.
  Device::Install(nullptr);
  EXPECT_NE(CurrentDesktopDevice(), nullptr);
  struct Phone : Device {
    void ShowToast(const std::string&, bool) override {}
    bool OpenUrl(const std::string&) override { return false; }
    void ShareText(const std::string&, const std::string&, const std::string&) override {}
  };
  Device::Install(new Phone);
  // Null because the installed device is not a desktop one, not because there is no device.
  EXPECT_EQ(CurrentDesktopDevice(), nullptr);
  // Undoes the installation, so that later tests in the same process get the desktop device again.
  Device::Install(nullptr);
}

TEST(ToastOverlay, TakesNoTouches) {
  uitest::UiScene s;
  // A button large enough to lie beneath the pill. A tap on the pill's centre reaches it only if
  // the overlay lets touches through.
  auto under = s.Box("Under", nullptr, {0, 0}, {1080, 2400});
  int clicks = 0;
  under->AddComponent<Button>()->onClick.push_back([&] { ++clicks; });
  DesktopDevice device(true);
  device.ShowToast("Failed to load. Retry", false);
  for (int f = 0; f < 20; ++f) s.Frame();
  auto overlay = GameObject::Find("ToastOverlay")->GetComponent<ToastOverlay>();
  // Without this check the click could count merely because no pill was there to block it.
  ASSERT_TRUE(overlay->pill()->activeSelf());
  s.Tap(s.Center(overlay->pill()));
  EXPECT_EQ(clicks, 1);
}

TEST(ToastOverlay, ThePillIsDrawnOverTheScene) {
  Engine e;
  e.SetScreenSize(270, 600);
  auto host = CreateHeadlessHost(HostOptions{true, 270, 600, "t"});
  const Vector4 background{0.18f, 0.16f, 0.15f, 1.0f};
  test::MakeCamera(background);
  DesktopDevice device(true);
  device.ShowToast("Ad is not ready!", false);
  for (int f = 0; f < 20; ++f) e.Frame(1.0 / 60, 1.0 / 60);  // past the fade-in
  const test::Picture pic = test::Shoot(*host, e, "toast_pill");
  ASSERT_EQ(pic.width, 270);
  // The pill's centre, in the middle; the canvas is 2400 reference units high.
  const int x = 135,
            yFromTop = 600 - 1 - static_cast<int>(ToastOverlay::Look{}.bottom * 600 / 2400);
  // The look's bottom is in reference units up from the lower edge. Multiplying by 600 / 2400
  // turns four units into one pixel, and subtracting from 600 - 1 gives a row counted from the
  // top: a bottom of 400 would mean row 499.
  const test::Rgba inPill = pic.At(x, yFromTop), corner = pic.At(2, 2);
  // Compared with a corner showing plain background, not with a fixed colour, so the default look
  // may change as long as it stands out.
  EXPECT_FALSE(test::Near(inPill, corner)) << inPill << " vs " << corner;
}

// The scenes' canvases lie on the game's own sorting layers, drawn after "Default"; the toast
// still comes out on top of a canvas on the last of them at its highest order.
TEST(ToastOverlay, ThePillIsDrawnOverACanvasOnTheTopLayer) {
  Engine e;
  e.SetScreenSize(270, 600);
  auto host = CreateHeadlessHost(HostOptions{true, 270, 600, "t"});
  test::MakeCamera();
  // The new layer is listed after "Default", so it is drawn later and the canvas on it covers
  // everything on "Default".
  SortingLayers::SetDrawOrder({"Default", "ToastTestUI"});
  auto canvasGo = CreateUIObject("Canvas", nullptr);
  auto canvas = canvasGo->AddComponent<Canvas>();
  canvas->SetSortingLayerName("ToastTestUI");
  canvas->sortingOrder = 32767;
  canvasGo->AddComponent<CanvasScaler>();
  auto cover = CreateUIObject("Cover", canvasGo->transform());
  auto* rt = dynamic_cast<RectTransform*>(cover->transform());
  // Anchors at opposite corners with a zero size delta stretch the image over the whole canvas.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  cover->AddComponent<Image>()->color = {1, 1, 1, 1};
  DesktopDevice device(true);
  device.ShowToast("Thanks for your feedback!", false);
  for (int f = 0; f < 20; ++f) e.Frame(1.0 / 60, 1.0 / 60);
  const test::Picture pic = test::Shoot(*host, e, "toast_over_ui");
  ASSERT_EQ(pic.width, 270);
  const int yFromTop = 600 - 1 - static_cast<int>(ToastOverlay::Look{}.bottom * 600 / 2400);
  // Left of the text, inside the pill's round end.
  const test::Rgba white{255, 255, 255, 255}, outside = pic.At(2, 2), inPill = pic.At(35, yFromTop);
  // A white corner proves that the cover was really drawn. Otherwise a pixel that is not white at
  // the pill could be mere background.
  ASSERT_TRUE(test::Near(outside, white)) << outside;
  EXPECT_FALSE(test::Near(inPill, white)) << inPill;
}

}  // namespace
}  // namespace engine
