#include "platform/ui/rect_mask_2d.h"

#include "platform/ui/rect_transform.h"

namespace engine {

bool RectMask2D::clipRect(Vector2& localMin, Vector2& localMax) const {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt || !isActiveAndEnabled()) return false;
  Rect r = rt->rect();
  localMin = r.min();
  localMax = r.max();
  return true;
}

}  // namespace engine
