/*
 * Re-anchors its band every frame, but writes the anchors only when they differ, as when the
 * banner's inset changes.
 */
#include "scenes/stand_on_banner.h"

#include "game/game_scene.h"
#include "platform/ui/rect_transform.h"

void StandOnBanner::Apply() {
  auto* rect = dynamic_cast<engine::RectTransform*>(transform());
  if (!rect) return;
  const float inset = GameScene::BannerInset();
  const engine::Vector2 min(0, bottom + inset), max(1, top + inset);
  if (rect->anchorMin() != min || rect->anchorMax() != max) rect->SetAnchors(min, max);
}
