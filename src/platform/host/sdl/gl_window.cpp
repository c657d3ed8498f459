/*
 * Starts SDL video, opens a window, creates a GL context and checks its version, in that order,
 * since each step depends on the one before. A failing step fills in the reason and returns null,
 * and the destructor then undoes what had been set up. The remaining methods pass straight through
 * to SDL for the window that Open made.
 */
#include "platform/host/sdl/gl_window.h"

#include <epoxy/gl.h>

namespace engine {

std::unique_ptr<GlWindow> GlWindow::Open(const GlWindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& e) -> std::unique_ptr<GlWindow> {
    if (error) *error = e;
    return nullptr;
  };
  const std::string wanted = o.videoDriver.empty() ? "SDL's default" : o.videoDriver;
  if (!o.videoDriver.empty()) {
    // The video driver is shared by the whole process and cannot be switched while it runs, so
    // only a request for the one already running can go on. An empty request accepts whichever is
    // running.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      const char* running = SDL_GetCurrentVideoDriver();
      if (!running || o.videoDriver != running)
        return fail("[host.video-busy] SDL video already runs on driver \"" +
                    std::string(running ? running : "?") + "\", not \"" + o.videoDriver + "\"");
    } else {
      // Override: a SDL_VIDEODRIVER variable would otherwise win over the hint.
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, o.videoDriver.c_str(), SDL_HINT_OVERRIDE);
    }
  }
  const int initResult = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // Reset before the result is checked, so a failed start clears the override too. Left in place,
  // it would force this driver on a later Open that asks for SDL's choice.
  if (!o.videoDriver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (initResult != 0)
    return fail("[host.sdl-video] cannot start SDL video (" + wanted + "): " + SDL_GetError());

  // Created only after SDL video has started, because the destructor gives back one subsystem
  // reference unconditionally. From here on, an early return cleans up through it.
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->gles_ = o.gles;
  const char* drv = SDL_GetCurrentVideoDriver();
  w->driver_ = drv ? drv : "";

  // These attributes are global to SDL and are read when the window and context are created, so
  // leftovers from an earlier window are cleared and the new values set first.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // everything is drawn in order, no depth test

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                o.width, o.height, flags);
  if (!w->window_)
    return fail("[host.window] cannot open a window on \"" + w->driver_ + "\": " + SDL_GetError());
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_)
    return fail(std::string("[host.gl-context] no ") + (o.gles ? "GLES 3.0" : "OpenGL 3.3 core") +
                " context on \"" + w->driver_ + "\": " + SDL_GetError());
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // epoxy asks the current context, so this must follow MakeCurrent. The version is ten times the
  // major number plus the minor: 33 means 3.3, so 46 passes for desktop GL and 32 is refused.
  const int version = epoxy_gl_version();
  const bool desktop = epoxy_is_desktop_gl();
  // The two flags being equal means the wrong kind: desktop GL when GLES was asked for, or the
  // reverse.
  if (desktop == o.gles || version < (o.gles ? 30 : 33))
    return fail("[host.gl-version] got " + std::string(desktop ? "OpenGL " : "GLES ") +
                std::to_string(version / 10) + "." + std::to_string(version % 10) +
                ", which is too old or of the wrong kind");
  return w;
}

// The context goes before its window. Either may be null when Open gave up halfway.
GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::DrawableSize(int* w, int* h) const { SDL_GL_GetDrawableSize(window_, w, h); }
void GlWindow::WindowSize(int* w, int* h) const { SDL_GetWindowSize(window_, w, h); }
void GlWindow::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
void GlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
