#pragma once

#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace engine {

struct HostOptions {
  bool headless = false;
  int width = 540, height = 1200;
  std::string title = "Puzzle";
  // Headless: each frame starts no earlier than 1/60 s of wall time after the previous one, so
  // downloads and time-outs meet as on a device.
  bool realtime = false;
};

// What the app's frame loop talks to: the desktop window or the headless stand-in. The loop is
//   while (host->PumpEvents(e)) { e.Frame(host->NextFrameTime(), ...); host->RenderAndPresent(e); }
class Host {
 public:
  virtual ~Host() = default;
  // Feeds pointer events into engine.input(), handles window events; false once the player
  // closed the window.
  virtual bool PumpEvents(Engine& engine) = 0;
  // Game seconds the next frame advances (headless: exactly 1/60; desktop: measured, at most
  // 0.1 so a stall does not become a jump).
  virtual double NextFrameTime() = 0;
  // Desktop: draw and swap (vsync, at most about 60 frames a second); headless: nothing.
  virtual void RenderAndPresent(Engine& engine) = 0;
  // Renders the current scene at the engine's screen size into a PNG; false with a reason.
  virtual bool Screenshot(Engine& engine, const std::string& pngPath, std::string* error) = 0;
  virtual bool hasWindow() const = 0;
};

// Null, with the reason in *error, when there is no display or no GL 3.3 context. SDL's
// offscreen and dummy video drivers count as no display: use the headless host there.
std::unique_ptr<Host> CreateDesktopHost(const HostOptions& options, std::string* error);
// Never fails. GL is only set up for the first screenshot, through SDL's offscreen driver when
// there is no X or Wayland display.
std::unique_ptr<Host> CreateHeadlessHost(const HostOptions& options);

}  // namespace engine
