#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

// Sits beside a Canvas and decides how many screen pixels one canvas unit covers, so a layout
// made for the reference resolution fits other screens. MatchWidthOrHeight blends the width and
// height ratios in log space: matchWidthOrHeight 0 follows the width, 1 the height, 0.5 the
// geometric mean. Expand takes the smaller ratio, so the whole reference rectangle is always on
// the screen and the canvas grows along the screen's longer side.
class CanvasScaler : public Cloneable<CanvasScaler> {
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  Vector2 referenceResolution{1080, 2400};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 1.0f;

  // Screen pixels per canvas unit for a screen (or camera viewport) of that size in pixels.
  float ScaleFactorFor(Vector2 screenPixels) const;
};

}  // namespace engine
