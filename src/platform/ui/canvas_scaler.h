#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

// Sits beside a Canvas and decides how many screen pixels one canvas unit covers, so a layout
// made for the reference resolution fits other screens. The width and height ratios are blended
// in log space: matchWidthOrHeight 0 follows the width, 1 the height, 0.5 the geometric mean.
class CanvasScaler : public Cloneable<CanvasScaler> {
 public:
  Vector2 referenceResolution{1080, 2400};
  float matchWidthOrHeight = 1.0f;

  // Screen pixels per canvas unit for a screen (or camera viewport) of that size in pixels.
  float ScaleFactorFor(Vector2 screenPixels) const;
};

}  // namespace engine
