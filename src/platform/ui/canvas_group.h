#pragma once

#include "platform/core/component.h"

namespace engine {

// Settings for a whole subtree of UI: alpha multiplies into every graphic's colour, interactable
// false disables the buttons and sliders below, blocksRaycasts false lets touches pass through
// the graphics below. Groups up the hierarchy combine, up to one with ignoreParentGroups.
class CanvasGroup : public Cloneable<CanvasGroup> {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Combined over the active groups on `t` and its ancestors.
  static float AlphaAt(const Transform* t);
  static bool InteractableAt(const Transform* t);
  static bool BlocksRaycastsAt(const Transform* t);
};

}  // namespace engine
