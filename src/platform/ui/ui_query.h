#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/ui/rect.h"

namespace engine {

class GameObject;

// A UI node that a press can reach now.
struct PressableNode {
  Ref<GameObject> node;
  // Screen pixels, origin bottom-left (as input scripts count them): the axis-aligned bounds of
  // the corners of the node's rect.
  Rect screenRect;
  // False when the node has Buttons or Sliders and none of them is interactable (by its own
  // flag or a CanvasGroup above): the press still lands on it, and nothing comes of it. Other
  // handlers hear a press whatever a group says, so a node with only those is interactable.
  bool interactable = true;
};

// The UI nodes that take presses now, back to front: the canvases in the order they are drawn,
// and in each its nodes in hierarchy order (a parent before its children). A node is listed when
//  - an enabled component on it hears presses (IPointerDownHandler or IPointerClickHandler:
//    Button, Slider, a trigger bound to the press); handlers of drags, scrolls or the hover only
//    (ScrollRect) do not make a node pressable,
//  - it is active in the hierarchy, has a RectTransform and lies on an enabled canvas with a
//    camera,
//  - the centre of its rect is on the canvas camera's part of the screen, and
//  - a press there would go to it: the event system's raycast hits the node or something under
//    it that hands the press up to it (EventSystem::PressTarget). A node under an opaque panel,
//    beyond a mask or covered by a pressable child is therefore left out.
// Empty without an installed EventSystem: nothing would hear a press.
std::vector<PressableNode> PressableNodes();

}  // namespace engine
