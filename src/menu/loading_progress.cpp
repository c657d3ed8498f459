/*
 * Turns its own rectangle by rotateSpeed degrees a second at any frame rate, and does nothing
 * without a RectTransform.
 */
#include "menu/loading_progress.h"

#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"

void LoadingProgress::Start() {
  rectComponent = engine::RefTo(dynamic_cast<engine::RectTransform*>(transform()));
}

void LoadingProgress::Update() {
  if (!rectComponent) return;
  // Clockwise, as a spinner reads.
  rectComponent->Rotate({0, 0, -rotateSpeed * engine::Time::deltaTime()});
}
