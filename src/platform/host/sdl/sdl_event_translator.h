#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

// Turns SDL events into the engine's pointers and pauses. Positions are drawable pixels with the
// origin at the bottom-left. The mouse's left button is touch 0, marked as the mouse; real
// touch-screen fingers are touches 1 + their slot (the lowest free one, kept while the finger is
// down). Mouse events SDL makes up from touches, and touches made up from the mouse, are dropped
// so nothing counts twice. Ctrl + wheel is a pinch of 40 per notch; the wheel alone is a wheel
// turn at the mouse's position. Minimising, losing focus or going to the background
// pauses once; coming back resumes once all of those are over. A quit request pauses too.
class SdlEventTranslator {
 public:
  // Window size in points and drawable size in pixels (they differ on high-density screens).
  void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
  // Called for a window size change, before the event is otherwise handled.
  std::function<void(Engine&)> onResize;

  // False for a quit request (and for every event after it).
  bool Handle(const SDL_Event& e, Engine& engine);
  bool quitRequested() const { return quit_; }
  bool paused() const { return minimized_ || unfocused_ || background_ || quit_; }

 private:
  Vector2 FromWindow(float x, float y) const;
  Vector2 FromNormalized(float x, float y) const;
  void UpdatePause(Engine& engine, bool wasPaused);
  void ReleaseAll(Engine& engine);

  float winW_ = 1, winH_ = 1, drawW_ = 1, drawH_ = 1;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;  // finger -> slot
  bool minimized_ = false, unfocused_ = false, background_ = false, quit_ = false;
};

}  // namespace engine
