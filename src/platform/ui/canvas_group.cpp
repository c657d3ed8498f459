/*
 * Combines the settings of the active groups met while walking from a node to the root. ForGroups
 * holds the walk and its stopping rules, and each query passes a lambda that folds in one setting.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/transform.h"

namespace engine {

namespace {
// Calls visit(group) for each active group from t upwards; visit returns false to stop.
template <class Visit>
void ForGroups(const Transform* t, Visit visit) {
  for (; t; t = t->parent()) {
    GameObject* go = t->gameObjectPtr();
    if (!go) return;
    bool stop = false;
    for (const auto& c : go->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      // The stop waits until the object's other groups are visited, so ignoreParentGroups cuts off
      // ancestors but not groups on the same object.
      if (!visit(*g) || g->ignoreParentGroups) stop = true;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::AlphaAt(const Transform* t) {
  float a = 1.0f;
  ForGroups(t, [&](const CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::InteractableAt(const Transform* t) {
  bool on = true;
  ForGroups(t, [&](const CanvasGroup& g) {
    on = on && g.interactable;
    return on;
  });
  return on;
}

bool CanvasGroup::BlocksRaycastsAt(const Transform* t) {
  bool on = true;
  ForGroups(t, [&](const CanvasGroup& g) {
    on = on && g.blocksRaycasts;
    return on;
  });
  return on;
}

}  // namespace engine
