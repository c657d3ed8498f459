/*
 * Lists the objects a tap at their centre would press, with their screen bounds. PressableNodes
 * walks down from each active canvas that has a camera, and Walk keeps an object when an enabled
 * component hears presses and a raycast at its centre picks that same object. The raycast is what
 * leaves out objects covered by others at that point.
 */
#include "platform/ui/ui_query.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace engine {

namespace {

struct Walk {
  const EventSystem& events;
  const Camera& camera;
  Rect viewport;  // the camera's part of the screen, in pixels
  std::vector<PressableNode>& out;

  // Whether an enabled component hears presses, and whether one of its Buttons or Sliders
  // would act on them.
  static bool TakesPresses(const GameObject& go, bool& interactable) {
    bool takes = false, switches = false, on = false;
    for (const auto& c : go.components()) {
      if (!c->isActiveAndEnabled()) continue;
      const Component* comp = c.get();
      if (dynamic_cast<const IPointerDownHandler*>(comp) ||
          dynamic_cast<const IPointerClickHandler*>(comp))
        takes = true;
      if (auto* b = dynamic_cast<const Button*>(comp)) {
        switches = true;
        on = on || b->IsInteractable();
      } else if (auto* s = dynamic_cast<const Slider*>(comp)) {
        switches = true;
        on = on || s->IsInteractable();
      }
    }
    // Without a Button or Slider the object counts as interactable; otherwise one that acts is
    // enough. A disabled Button beside a working Slider gives true, on its own false.
    interactable = !switches || on;
    return takes;
  }

  void Visit(Transform* t) {
    GameObject* go = t->gameObjectPtr();
    // Returning here also skips the children, which are inactive along with their parent.
    if (!go || !go->activeSelf()) return;
    bool interactable = true;
    if (auto* rt = dynamic_cast<const RectTransform*>(t); rt && TakesPresses(*go, interactable)) {
      Vector3 corners[4];
      rt->GetWorldCorners(corners);
      Vector2 lo(camera.WorldToScreenPoint(corners[0]));
      Vector2 hi = lo;
      // Taking in all four corners gives a box that also encloses a turned rect.
      for (const Vector3& c : corners) {
        Vector2 p(camera.WorldToScreenPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      // Where a tap presses (UiScreenCenter).
      Vector2 centre(
          camera.WorldToScreenPoint(rt->TransformPoint(Vector3(rt->rect().center(), 0))));
      // An object covered only near its edges is still listed, with its full bounds.
      if (viewport.Contains(centre) && EventSystem::PressTarget(events.Raycast(centre)) == go)
        out.push_back({RefTo(go), Rect::MinMax(lo, hi), interactable});
    }
    // Children are visited even when the object itself was not listed.
    for (Transform* child : t->children()) Visit(child);
  }
};

}  // namespace

std::vector<PressableNode> PressableNodes() {
  std::vector<PressableNode> out;
  const EventSystem* events = EventSystem::current();
  if (!events) return out;
  const Engine& e = Engine::Current();
  auto canvases = Canvas::ActiveCanvases();
  // Every canvas is synced before the first walk, because Raycast takes only a point and is not
  // limited to the canvas being walked.
  for (Canvas* c : canvases) c->SyncToScreen();
  for (Canvas* c : canvases) {
    const Camera* cam = c->camera();
    if (!cam) continue;
    // With a camera rect x of 0.5 on a screen 1920 pixels wide, the viewport starts at 960.
    Vector2 lo(cam->rect.x * e.screenWidth(), cam->rect.y * e.screenHeight());
    Walk walk{*events, *cam, Rect::MinMax(lo, lo + c->pixelSize()), out};
    walk.Visit(c->transform());
  }
  return out;
}

}  // namespace engine
