#include <algorithm>
#include <memory>

#include "platform/host/host.h"
#include "platform/host/sdl/gl_window.h"
#include "platform/host/sdl/sdl_event_translator.h"
#include "platform/render/renderer.h"

namespace engine {

namespace {

constexpr double kFirstFrame = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;

// The player's window: SDL2 + GL 3.3 core, drawing every frame and presenting with vsync.
class DesktopHost : public Host {
 public:
  DesktopHost(std::unique_ptr<GlWindow> window, std::unique_ptr<Renderer> renderer)
      : window_(std::move(window)), renderer_(std::move(renderer)) {
    // Adaptive vsync where the driver has it, plain vsync otherwise; the frame cap covers
    // drivers with neither (Xvfb).
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    input_.onResize = [this](Engine& e) { SyncSize(e); };
    freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
    if (Engine::HasCurrent()) SyncSize(Engine::Current());
  }

  ~DesktopHost() override {
    window_->MakeCurrent();
    renderer_.reset();  // GL objects go while their context still exists
  }

  bool PumpEvents(Engine& engine) override {
    SyncSize(engine);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (!input_.Handle(e, engine)) break;
    }
    return !input_.quitRequested();
  }

  double NextFrameTime() override {
    const uint64_t now = SDL_GetPerformanceCounter();
    double dt = kFirstFrame;
    if (lastFrame_) dt = static_cast<double>(now - lastFrame_) / freq_;
    lastFrame_ = now;
    return std::clamp(dt, 0.0, kLongestFrame);
  }

  void RenderAndPresent(Engine& engine) override {
    (void)engine;
    int w = 0, h = 0;
    window_->DrawableSize(&w, &h);
    renderer_->RenderFrame(w, h);
    window_->Swap();
    // Without working vsync, hold the frame rate near the target instead of spinning.
    const int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    const double budget = 1.0 / fps;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (lastPresent_) {
      const double spent = static_cast<double>(now - lastPresent_) / freq_;
      if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    lastPresent_ = SDL_GetPerformanceCounter();
  }

  bool Screenshot(Engine& engine, const std::string& pngPath, std::string* error) override {
    return renderer_->Screenshot(engine.screenWidth(), engine.screenHeight(), pngPath, error);
  }

  bool hasWindow() const override { return true; }

 private:
  void SyncSize(Engine& engine) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_->WindowSize(&ww, &wh);
    window_->DrawableSize(&dw, &dh);
    input_.SetSizes(ww, wh, dw, dh);
    if (dw > 0 && dh > 0 && (dw != engine.screenWidth() || dh != engine.screenHeight()))
      engine.SetScreenSize(dw, dh);
  }

  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  SdlEventTranslator input_;
  double freq_ = 1;
  uint64_t lastFrame_ = 0;
  uint64_t lastPresent_ = 0;
};

}  // namespace

std::unique_ptr<Host> CreateDesktopHost(const HostOptions& options, std::string* error) {
  auto fail = [&](const std::string& e) -> std::unique_ptr<Host> {
    if (error) *error = e;
    return nullptr;
  };
  // Without a window system SDL would fall back to its offscreen driver: an invisible window
  // nobody can close is not a desktop.
  const char* forced = SDL_getenv("SDL_VIDEODRIVER");
  if (forced && (SDL_strcmp(forced, "offscreen") == 0 || SDL_strcmp(forced, "dummy") == 0))
    return fail(std::string("[host.no-display] SDL_VIDEODRIVER is \"") + forced +
                "\"; no window can be shown (use the headless host)");
  GlWindowOptions wo;
  wo.title = options.title;
  wo.width = options.width;
  wo.height = options.height;
  wo.visible = true;
  wo.resizable = true;
  std::string reason;
  auto window = GlWindow::Open(wo, &reason);
  if (!window) return fail(reason);
  if (window->driver() == "offscreen" || window->driver() == "dummy")
    return fail("[host.no-display] no display: SDL chose its \"" + window->driver() +
                "\" video driver");
  auto renderer = std::make_unique<Renderer>(false);
  if (!renderer->ok()) return fail(renderer->error());
  return std::make_unique<DesktopHost>(std::move(window), std::move(renderer));
}

}  // namespace engine
