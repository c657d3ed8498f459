/*
 * Checks the hosts that drive the engine: the headless one's clock, pacing and screenshots, and
 * the errors given when a window, a GL context or a display cannot be had. PumpEvents is called
 * before a frame's time or a screenshot is taken, as a main loop would do. Failures are recognised
 * by the bracketed tag in the error text, so the wording after it may change. Tests that depend on
 * the display environment alter it through EnvOverride, which puts it back at the end of the
 * scope.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/core/engine.h"
#include "platform/host/host.h"
#include "platform/host/sdl/gl_window.h"
#include "platform/render/render_test_scene.h"

namespace engine {
namespace {

// Restores an environment variable when it goes out of scope.
class EnvOverride {
 public:
  // A null value removes the variable. The old value is copied into a string before the change,
  // since the pointer from getenv may not survive setenv. The name is kept as a bare pointer, so
  // it has to outlive the object, as a literal does.
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was not set before is removed again rather than left behind empty; the two can
  // mean different things to a reader of the environment.
  ~EnvOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HeadlessHost, FixedClockAndTheOptionsScreenSize) {
  Engine e;
  auto host = CreateHeadlessHost(HostOptions{true, 300, 640, "t"});
  EXPECT_FALSE(host->hasWindow());
  EXPECT_TRUE(host->PumpEvents(e));
  EXPECT_EQ(e.screenWidth(), 300);
  EXPECT_EQ(e.screenHeight(), 640);
  // Compared exactly: headless game time is a constant step, not a measurement.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host->NextFrameTime(), 1.0 / 60.0);
}

// Only lower bounds on wall time: a slow machine cannot make these fail.
TEST(HeadlessHost, RealtimeFramesStartAtLeastASixtiethApart) {
  Engine e;
  HostOptions o{true, 300, 640, "t"};
  o.realtime = true;
  auto host = CreateHeadlessHost(o);
  const int frames = 30;
  const auto start = std::chrono::steady_clock::now();
  // One pass more than frames: 31 starts enclose 30 gaps, so at least 30 / 60 = 0.5 s must go by.
  for (int i = 0; i <= frames; ++i) {
    ASSERT_TRUE(host->PumpEvents(e));
    EXPECT_EQ(host->NextFrameTime(), 1.0 / 60.0);  // game time stays fixed
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(wall, frames / 60.0);
}

// Without pacing a run of 600 frames is not held to the 10 s the wall clock would take.
TEST(HeadlessHost, FramesRunFreeWithoutRealtime) {
  Engine e;
  auto host = CreateHeadlessHost(HostOptions{true, 300, 640, "t"});
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i <= 600; ++i) ASSERT_TRUE(host->PumpEvents(e));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(wall, 600 / 60.0);
}

TEST(HeadlessHost, ScreenshotNeedsNoDisplay) {
  // Hides X, Wayland and any chosen SDL driver, so the picture below has to come about without a
  // display.
  EnvOverride noX("DISPLAY", nullptr);
  EnvOverride noWayland("WAYLAND_DISPLAY", nullptr);
  EnvOverride noDriver("SDL_VIDEODRIVER", nullptr);
  Engine e;
  auto host = CreateHeadlessHost(HostOptions{true, 90, 200});
  host->PumpEvents(e);
  test::MakeCamera({0, 0, 1, 1});
  auto pic = test::Shoot(*host, e, "headless_host_test");
  ASSERT_EQ(pic.width, 90);
  ASSERT_EQ(pic.height, 200);
  // The colour is the camera's blue background, checked with a tolerance in the middle of the
  // picture. Alpha is checked exactly in a corner: the image must be opaque.
  EXPECT_PRED2(test::Near, pic.At(45, 100), (test::Rgba{0, 0, 255}));
  EXPECT_EQ(pic.At(0, 0).a, 255);

  // A second screenshot reuses the context, and follows a new screen size.
  e.SetScreenSize(60, 50);
  // The size now comes from the engine, not from the options the host was created with.
  auto small = test::Shoot(*host, e, "headless_host_test");
  EXPECT_EQ(small.width, 60);
}

TEST(HeadlessHost, UnwritableScreenshotPathIsAnError) {
  Engine e;
  auto host = CreateHeadlessHost(HostOptions{true, 40, 40});
  host->PumpEvents(e);
  test::MakeCamera();
  std::string error;
  // The directory does not exist, so writing the file fails even though rendering may have gone
  // well.
  EXPECT_FALSE(host->Screenshot(e, "/nonexistent-dir/shot.png", &error));
  EXPECT_NE(error.find("[render.png-write]"), std::string::npos) << error;
}

TEST(GlWindow, ADriverWithoutGlFailsWithAReason) {
  GlWindowOptions o;
  o.visible = false;
  o.videoDriver = "dummy";
  std::string error;
  auto w = GlWindow::Open(o, &error);
  EXPECT_FALSE(w);
  // Either tag will do, because a driver without GL may fail when the window is made or only when
  // the context is.
  EXPECT_TRUE(error.find("[host.window]") != std::string::npos ||
              error.find("[host.gl-context]") != std::string::npos)
      << error;
  // An unknown name fails earlier, when SDL's video part starts, and so carries another tag.
  o.videoDriver = "no-such-driver";
  EXPECT_FALSE(GlWindow::Open(o, &error));
  EXPECT_NE(error.find("[host.sdl-video]"), std::string::npos) << error;
}

TEST(DesktopHost, RefusesToRunWithoutADisplay) {
  // The offscreen driver works but shows nothing. A desktop host must refuse it with a null result
  // and a reason rather than run unseen.
  EnvOverride driver("SDL_VIDEODRIVER", "offscreen");
  std::string error;
  auto host = CreateDesktopHost(HostOptions{}, &error);
  EXPECT_FALSE(host);
  EXPECT_NE(error.find("[host.no-display]"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
