#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace engine {

// One pointer (touch, or the mouse as touch 0) as the UI handlers see it. Positions are screen
// pixels from the bottom-left.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};  // since the previous frame
  Vector2 pressPosition{0, 0};
  Vector2 scrollDelta{0, 0};  // wheel steps, for IScrollHandler

  Ref<GameObject> pointerEnter;     // topmost UI object under the pointer now
  Ref<GameObject> rawPointerPress;  // topmost UI object under the press
  // The object that took the press (a down handler, else a click handler); cleared when a drag
  // starts on another object, which also rules out the click.
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;  // the drag handler for this press
  bool dragging = false;
  bool eligibleForClick = false;
  // A potential-drag handler may clear this to start dragging on the first move.
  bool useDragThreshold = true;
};

}  // namespace engine
