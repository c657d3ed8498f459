#pragma once

#include "platform/core/component.h"
#include "platform/render/canvas_drawable.h"

namespace engine {

class RectTransform;

// Clips the drawing of its object's descendants to its RectTransform's rect, and the touches
// that reach them (see EventSystem). Off while disabled or inactive.
class RectMask2D : public Cloneable<RectMask2D>, public CanvasClipper {
 public:
  bool clipRect(Vector2& localMin, Vector2& localMax) const override;
};

}  // namespace engine
