#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "platform/host/host.h"
#include "platform/host/sdl/gl_window.h"
#include "platform/render/renderer.h"

namespace engine {

namespace {

// Tests, scripts and benchmarks: a fixed clock and no window. GL is set up only when a
// screenshot is asked for, so runs without pictures need no GL at all.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(const HostOptions& o) : options_(o) {
    if (Engine::HasCurrent()) ApplySize(Engine::Current());
  }

  ~HeadlessHost() override {
    if (window_) window_->MakeCurrent();
    renderer_.reset();
    window_.reset();
  }

  bool PumpEvents(Engine& engine) override {
    if (!sized_) ApplySize(engine);
    if (options_.realtime) Pace();
    return true;
  }

  double NextFrameTime() override { return 1.0 / 60.0; }

  void RenderAndPresent(Engine&) override {}

  bool Screenshot(Engine& engine, const std::string& pngPath, std::string* error) override {
    if (!EnsureGl()) {
      if (error) *error = glError_;
      return false;
    }
    window_->MakeCurrent();
    return renderer_->Screenshot(engine.screenWidth(), engine.screenHeight(), pngPath, error);
  }

  bool hasWindow() const override { return false; }

 private:
  void ApplySize(Engine& engine) {
    engine.SetScreenSize(options_.width, options_.height);
    sized_ = true;
  }

  // Called once a frame: waits until 1/60 s has passed since the previous frame started.
  void Pace() {
    using Clock = std::chrono::steady_clock;
    if (frameStart_) {
      const auto step =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
      std::this_thread::sleep_until(*frameStart_ + step);
    }
    frameStart_ = Clock::now();
  }

  bool EnsureGl() {
    if (renderer_) return true;
    if (!glError_.empty()) return false;  // tried before; the answer will not change
    GlWindowOptions wo;
    wo.title = options_.title;
    wo.width = 64;  // frames go to a framebuffer object; the window only owns the context
    wo.height = 64;
    wo.visible = false;
    wo.resizable = false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool display = (x11 && *x11) || (wayland && *wayland);
    // No display: SDL's offscreen driver (EGL through Mesa). With one: a hidden window first.
    const char* attempts[2] = {display ? "" : "offscreen", display ? "offscreen" : ""};
    std::string reasons;
    for (const char* driver : attempts) {
      wo.videoDriver = driver;
      std::string reason;
      auto window = GlWindow::Open(wo, &reason);
      if (window) {
        auto renderer = std::make_unique<Renderer>(false);
        if (renderer->ok()) {
          window_ = std::move(window);
          renderer_ = std::move(renderer);
          return true;
        }
        reason = renderer->error();
      }
      if (!reasons.empty()) reasons += "; ";
      reasons += reason;
    }
    glError_ = "[host.no-gl] no GL context for screenshots: " + reasons;
    return false;
  }

  HostOptions options_;
  bool sized_ = false;
  std::optional<std::chrono::steady_clock::time_point> frameStart_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  std::string glError_;
};

}  // namespace

std::unique_ptr<Host> CreateHeadlessHost(const HostOptions& options) {
  return std::make_unique<HeadlessHost>(options);
}

}  // namespace engine
