#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace engine {

struct GlWindowOptions {
  std::string title = "Puzzle";
  int width = 540, height = 1200;
  bool visible = true;  // false: a hidden window, only there to own the context
  bool resizable = true;
  bool gles = false;        // GLES 3.0 instead of GL 3.3 core (what Android will get)
  std::string videoDriver;  // forces SDL's video driver, e.g. "offscreen"; empty: SDL's choice
};

// An SDL window with a current GL context. Owns one reference to SDL's video subsystem, so
// several may come and go in one process; only one should hold a Renderer at a time.
class GlWindow {
 public:
  // Null with the reason in *error (stable ids "[host.sdl-video]", "[host.video-busy]",
  // "[host.window]", "[host.gl-context]", "[host.gl-version]").
  static std::unique_ptr<GlWindow> Open(const GlWindowOptions& options, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  bool gles() const { return gles_; }
  const std::string& driver() const { return driver_; }
  void DrawableSize(int* w, int* h) const;
  void WindowSize(int* w, int* h) const;
  void MakeCurrent();
  void Swap();

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  std::string driver_;
};

}  // namespace engine
