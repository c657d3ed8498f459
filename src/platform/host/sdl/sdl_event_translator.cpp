/*
 * Converts pointer events to engine positions and queues them in the engine's input, while window
 * and app events set flags that paused() combines. Handle notes the paused state before an event
 * and UpdatePause compares it afterwards, so the engine is told only when the combined state
 * flips. mouseDown_ and fingers_ record the presses that were passed on; moves and releases
 * without such a press are dropped. SetSizes must have supplied the current sizes before positions
 * are converted.
 */
#include "platform/host/sdl/sdl_event_translator.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kPinchPerNotch = 40.0f;
}  // namespace

// Sizes are kept at 1 or more so that FromWindow never divides by zero.
void SdlEventTranslator::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
  winW_ = static_cast<float>(std::max(1, windowW));
  winH_ = static_cast<float>(std::max(1, windowH));
  drawW_ = static_cast<float>(std::max(1, drawableW));
  drawH_ = static_cast<float>(std::max(1, drawableH));
}

// Scales points to pixels and flips y, as SDL counts from the top. With a 540 x 1200 window on a
// 1080 x 2400 drawable, (100, 300) becomes (200, 1800).
Vector2 SdlEventTranslator::FromWindow(float x, float y) const {
  return Vector2(x * drawW_ / winW_, drawH_ - y * drawH_ / winH_);
}

// SDL gives finger positions as fractions of the window, so the window size plays no part: (0.25,
// 0.25) on 1080 x 2400 becomes (270, 1800).
Vector2 SdlEventTranslator::FromNormalized(float x, float y) const {
  return Vector2(x * drawW_, (1.0f - y) * drawH_);
}

void SdlEventTranslator::ReleaseAll(Engine& engine) {
  // A press whose release goes to another window would otherwise stay down forever.
  if (mouseDown_) engine.input().PointerUp(0);
  mouseDown_ = false;
  // Once forgotten, a finger still on the glass is ignored until it goes down again.
  for (const auto& [finger, slot] : fingers_) engine.input().PointerUp(1 + slot);
  fingers_.clear();
}

// Losing focus and then being minimised calls Pause(true) once; regaining focus alone changes
// nothing while the window is still minimised. Releases are queued before the engine is paused.
void SdlEventTranslator::UpdatePause(Engine& engine, bool wasPaused) {
  const bool now = paused();
  if (now == wasPaused) return;
  if (now) ReleaseAll(engine);
  engine.Pause(now);
}

bool SdlEventTranslator::Handle(const SDL_Event& e, Engine& engine) {
  if (quit_) return false;
  InputState& in = engine.input();
  // Has to be read before the switch changes any flag, or UpdatePause would see no difference.
  const bool wasPaused = paused();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      UpdatePause(engine, wasPaused);
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      background_ = true;
      UpdatePause(engine, wasPaused);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      UpdatePause(engine, wasPaused);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          unfocused_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          unfocused_ = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The desktop host refreshes the sizes here, so pointer events later in the same batch
          // are scaled by the new ones.
          if (onResize) onResize(engine);
          break;
        default:
          break;
      }
      UpdatePause(engine, wasPaused);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      in.PointerDown(0, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                     PointerSource::Mouse);
      break;
    case SDL_MOUSEMOTION:
      // Motion with no button held is dropped, so hovering never reaches the input state.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      in.PointerMove(0, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (!mouseDown_) break;
      mouseDown_ = false;
      // PointerUp carries no position, so a move goes first to make the touch end where the button
      // was let go.
      in.PointerMove(0, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      in.PointerUp(0);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      Vector2 steps(e.wheel.preciseX, e.wheel.preciseY);
      // A flipped device reports its values reversed; negating them gives the same sign for both
      // kinds.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      // Only vertical steps count for a pinch: two notches up give 80.
      if (SDL_GetModState() & KMOD_CTRL)
        in.Pinch(steps.y * kPinchPerNotch);
      else
        in.Wheel(FromWindow(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)),
                 steps);
      break;
    }
    case SDL_FINGERDOWN: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingers_.count(e.tfinger.fingerId)) break;
      auto taken = [&](int slot) {
        for (const auto& [finger, s] : fingers_)
          if (s == slot) return true;
        return false;
      };
      // With slots 0 and 2 in use, a new finger gets slot 1 and so becomes touch 2. Touch 0 stays
      // reserved for the mouse.
      int slot = 0;
      while (taken(slot)) ++slot;
      fingers_[e.tfinger.fingerId] = slot;
      in.PointerDown(1 + slot, FromNormalized(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || it == fingers_.end()) break;
      in.PointerMove(1 + it->second, FromNormalized(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || it == fingers_.end()) break;
      in.PointerMove(1 + it->second, FromNormalized(e.tfinger.x, e.tfinger.y));
      in.PointerUp(1 + it->second);
      fingers_.erase(it);
      break;
    }
    default:
      break;
  }
  // Ignored and dropped events return true as well; only quitting stops the caller's loop.
  return true;
}

}  // namespace engine
