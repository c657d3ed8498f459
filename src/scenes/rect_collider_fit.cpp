/*
 * Copies the UI rectangle's size and centre into the collider at the start and on each update, and
 * does nothing if either is absent.
 */
#include "scenes/rect_collider_fit.h"

#include "platform/physics/box_collider_2d.h"
#include "platform/ui/rect_transform.h"

void RectColliderFit::Fit() {
  auto collider = GetComponent<engine::BoxCollider2D>();
  auto* rt = dynamic_cast<engine::RectTransform*>(transform());
  if (!collider || !rt) return;
  const auto r = rt->rect();
  engine::Vector2 size(r.width, r.height);
  // The rectangle's x and y are its lower corner: x -30 with width 100 gives 20.
  engine::Vector2 offset(r.x + r.width / 2, r.y + r.height / 2);
  if (collider->size != size) collider->size = size;
  if (collider->offset != offset) collider->offset = offset;
}
