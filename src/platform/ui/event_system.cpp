/*
 * Routes touches and wheel turns to UI objects. Process syncs the canvases, hit-tests each touch
 * and passes it to Deliver, which drives hover, press, drag and release on the pointer stored
 * under the finger id. Handlers run in the middle of this and may change the scene, so targets are
 * kept as Ref and checked again between calls. A released pointer stays stored until the next
 * Process, so queries later in the frame still find it.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace engine {

namespace {

// Calls f on every enabled handler of kind I on `go`; false when there was none.
template <class I, class F>
bool Execute(GameObject* go, F f) {
  // Accepts null, so a failed FindHandler result can be passed straight in.
  if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return false;
  bool any = false;
  auto comps = go->components();  // handlers may add or remove components
  for (auto& c : comps) {
    auto* h = dynamic_cast<I*>(c.get());
    // Tested just before each call, so a handler that an earlier one disabled is skipped.
    if (!h || !c->isActiveAndEnabled()) continue;
    any = true;
    f(*h);
  }
  return any;
}

template <class I>
bool HasHandler(GameObject* go) {
  for (const auto& c : go->components())
    if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// `go` or its nearest ancestor with a handler of kind I.
template <class I>
GameObject* FindHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (GameObject* owner = t->gameObjectPtr(); owner && HasHandler<I>(owner)) return owner;
  return nullptr;
}

Ref<GameObject> RefOf(GameObject* go) { return go ? RefTo(go) : Ref<GameObject>(); }

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(&engine) {}

EventSystem& EventSystem::Install(Engine& engine) {
  engine.RemoveModule<EventSystem>();
  return engine.AddModule<EventSystem>(engine);
}

EventSystem* EventSystem::current() {
  return Engine::HasCurrent() ? Engine::Current().module<EventSystem>() : nullptr;
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  EventSystem* sys = current();
  if (!sys) return false;
  auto it = sys->pointers_.find(pointerId);
  return it != sys->pointers_.end() && it->second.overUI;
}

bool EventSystem::IsWheelOverUI() {
  EventSystem* sys = current();
  return sys && sys->wheelOverUI_;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

void EventSystem::SyncCanvases() {
  for (Canvas* c : Canvas::ActiveCanvases()) c->SyncToScreen();
}

// Searches depth first, children before the node itself, and returns the first hit. `blocks`
// carries the CanvasGroup state down the tree. A blocked subtree is still searched, because a
// group further down with ignoreParentGroups can turn blocking on again.
GameObject* EventSystem::HitIn(Transform* node, const Camera& cam, Vector2 screen,
                               bool blocks) const {
  GameObject* go = node->gameObjectPtr();
  // activeSelf is enough here: the walk starts at an active canvas and has passed only active
  // objects.
  if (!go || !go->activeSelf()) return nullptr;
  bool clipped = false;
  const Graphic* graphic = nullptr;
  for (const auto& c : go->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()))
      blocks = (blocks || g->ignoreParentGroups) && g->blocksRaycasts;
    // Clipping shuts out the children only; the node's own graphic is still tested below. A point
    // that cannot be mapped into the node counts as clipped.
    if (auto* clip = dynamic_cast<const CanvasClipper*>(c.get()); clip && !clipped) {
      Vector2 lo, hi, p;
      if (clip->clipRect(lo, hi))
        clipped = !RectTransform::ScreenToLocal(*node, cam, screen, p) ||
                  !Rect::MinMax(lo, hi).Contains(p);
    }
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && !graphic)
      graphic = g;
  }
  // Children are drawn after their parent: the last one drawn is looked at first.
  if (!clipped) {
    const auto& kids = node->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (GameObject* hit = HitIn(*it, cam, screen, blocks)) return hit;
  }
  Vector2 local;
  if (graphic && blocks && RectTransform::ScreenToLocal(*node, cam, screen, local) &&
      graphic->Raycast(local))
    return go;
  return nullptr;
}

GameObject* EventSystem::Raycast(Vector2 screen) const {
  return RaycastIn(screen, engine_->input().requestedCapture(), false);
}

GameObject* EventSystem::RaycastIn(Vector2 screen, const GameObject* only, bool none) const {
  if (none) return nullptr;
  auto canvases = Canvas::ActiveCanvases();
  // ActiveCanvases runs from back to front, so the reverse order meets the topmost canvas first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (only && (*it)->owner() != only) continue;
    Camera* cam = (*it)->camera();
    if (!cam) continue;
    if (GameObject* hit = HitIn((*it)->transform(), *cam, screen, true)) return hit;
  }
  return nullptr;
}

// The fallback gives an object with only a click handler a place in pointerPress, which Release
// needs to see before it sends a click.
GameObject* EventSystem::PressTarget(GameObject* hit) {
  GameObject* press = FindHandler<IPointerDownHandler>(hit);
  return press ? press : FindHandler<IPointerClickHandler>(hit);
}

// Hover covers the hit object and all its ancestors. Going from child A to child B of one panel
// sends exit to A and enter to B, and nothing to the panel, which is in both chains.
void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
  std::vector<Ref<GameObject>> chain;
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (GameObject* go = t->gameObjectPtr()) chain.push_back(RefTo(go));
  auto contains = [](const std::vector<Ref<GameObject>>& v, const Ref<GameObject>& g) {
    return std::find(v.begin(), v.end(), g) != v.end();
  };
  PointerEventData& d = p.data;
  // The stored chain is replaced before any handler runs, and the loops walk local lists, so a
  // handler that causes another hover update does not disturb them.
  std::vector<Ref<GameObject>> old = std::move(p.hovered);
  p.hovered = chain;
  d.pointerEnter = RefOf(hit);
  // Exits from the innermost object out, enters from the outermost in.
  for (const auto& g : old)
    if (!contains(chain, g))
      Execute<IPointerExitHandler>(g.get(), [&](auto& h) { h.OnPointerExit(d); });
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (!contains(old, *it))
      Execute<IPointerEnterHandler>(it->get(), [&](auto& h) { h.OnPointerEnter(d); });
}

void EventSystem::ProcessDrag(Pointer& p) {
  PointerEventData& d = p.data;
  if (!d.pointerDrag.alive()) return;
  GameObject* drag = d.pointerDrag.get();
  if (!d.dragging) {
    Vector2 moved = d.position - d.pressPosition;
    // Compares squares to avoid a root: a move of (6, 8) gives 100, which is not below 10 * 10, so
    // the drag starts at exactly the threshold.
    if (d.useDragThreshold && glm::dot(moved, moved) < dragThreshold * dragThreshold) return;
    d.dragging = true;
    Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(d); });
    // A button inside a scrolling list loses its press here, and with it the click. When one
    // object takes both press and drag, it keeps the press until the release and can still be
    // clicked.
    if (d.pointerPress.get() != drag) {
      GameObject* press = d.pointerPress.get();
      if (d.pointerPress.alive())
        Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(d); });
      d.pointerPress.reset();
      d.eligibleForClick = false;
    }
  }
  // Checked again because the begin or up handlers may have destroyed the target. The frame that
  // begins a drag also sends OnDrag if the pointer moved.
  if (d.delta != Vector2(0) && d.pointerDrag.alive())
    Execute<IDragHandler>(drag, [&](auto& h) { h.OnDrag(d); });
}

// Handlers hear up, then click, then end of drag, then the exits. With canClick false the click is
// left out and the rest still runs.
void EventSystem::Release(Pointer& p, GameObject* hit, bool canClick) {
  PointerEventData& d = p.data;
  GameObject* press = d.pointerPress.alive() ? d.pointerPress.get() : nullptr;
  if (press) Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(d); });
  // The release must lead to the same object as the press: pressing a button's label and letting
  // go over its icon still clicks the button.
  if (press && canClick && d.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == press)
    Execute<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(d); });
  if (d.dragging && d.pointerDrag.alive())
    Execute<IEndDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.pointerPress.reset();
  d.pointerDrag.reset();
  UpdateHover(p, nullptr);
  // Only marked, not erased: Process may be looping over pointers_ at this point, and erasing the
  // entry would break that loop.
  p.released = true;
}

void EventSystem::Process() {
  // Drops last frame's releases before new touches arrive, so they are not released a second time
  // as vanished below.
  for (auto it = pointers_.begin(); it != pointers_.end();)
    it = it->second.released ? pointers_.erase(it) : std::next(it);
  // Comes before the hit tests, which would otherwise use canvas positions from before the camera
  // last moved.
  SyncCanvases();

  // Under a capture only its canvas is hit; the touches it took hit nothing once it let go.
  // Copies: handlers may queue input.
  const InputState& in = engine_->input();
  const GameObject* capture = in.capture();
  const std::vector<Touch> game = in.touches(), captured = in.capturedTouches();
  auto listed = [](const std::vector<Touch>& touches, int id) {
    return std::any_of(touches.begin(), touches.end(),
                       [id](const Touch& t) { return t.fingerId == id; });
  };
  for (auto& [id, p] : pointers_)
    if (!listed(game, id) && !listed(captured, id))
      Release(p, nullptr, false);  // vanished without an end: no click
  for (const Touch& t : game) Deliver(t, RaycastIn(t.position, capture, false));
  for (const Touch& t : captured) Deliver(t, RaycastIn(t.position, capture, !capture));

  wheelOverUI_ = false;
  const Vector2 wheel = capture ? in.capturedWheel() : in.wheel();
  if (wheel != Vector2(0)) {
    GameObject* hit = RaycastIn(in.wheelPosition(), capture, false);
    wheelOverUI_ = hit != nullptr;
    ScrollAt(in.wheelPosition(), wheel, hit);
  }
}

void EventSystem::Deliver(const Touch& t, GameObject* hit) {
  auto found = pointers_.find(t.fingerId);
  // A finger that begins again while still held first has its old press released without a click.
  // A move for an unknown finger makes a pointer with no press or drag target, so it can only
  // hover.
  if (t.phase == TouchPhase::Began || found == pointers_.end()) {
    if (found != pointers_.end() && !found->second.released) Release(found->second, nullptr, false);
    Pointer fresh;
    fresh.data.pointerId = t.fingerId;
    found = pointers_.insert_or_assign(t.fingerId, std::move(fresh)).first;
  }
  Pointer& p = found->second;
  PointerEventData& d = p.data;
  d.position = t.position;
  d.delta = t.deltaPosition;
  p.overUI = hit != nullptr;

  if (t.phase == TouchPhase::Began) {
    d.pressPosition = t.position;
    // Zeroed so that a drag starting on this frame does not jump by movement from before the
    // press.
    d.delta = Vector2(0);
    d.eligibleForClick = true;
    d.useDragThreshold = true;
    UpdateHover(p, hit);
    d.rawPointerPress = RefOf(hit);
    GameObject* press = PressTarget(hit);
    // pointerPress is filled in after this call, so OnPointerDown handlers can read
    // rawPointerPress but not yet the press target.
    Execute<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(d); });
    d.pointerPress = RefOf(press);
    // Looked up separately from the press target, so a button can take the press while a parent
    // takes the drag.
    GameObject* drag = FindHandler<IDragHandler>(hit);
    d.pointerDrag = RefOf(drag);
    if (drag)
      Execute<IInitializePotentialDragHandler>(drag,
                                               [&](auto& h) { h.OnInitializePotentialDrag(d); });
    // Lets a drag begin on the press frame itself if OnInitializePotentialDrag cleared
    // useDragThreshold.
    ProcessDrag(p);
  } else if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
    UpdateHover(p, hit);
    ProcessDrag(p);
  } else {
    // The last move before the release still drags.
    ProcessDrag(p);
    // Only Ended may click; any other closing phase releases without one.
    Release(p, hit, t.phase == TouchPhase::Ended);
  }
}

void EventSystem::Scroll(Vector2 screen, Vector2 wheelDelta) {
  SyncCanvases();
  ScrollAt(screen, wheelDelta, Raycast(screen));
}

// Uses event data of its own, so a wheel turn leaves the state of held pointers alone.
void EventSystem::ScrollAt(Vector2 screen, Vector2 wheelDelta, GameObject* hit) {
  GameObject* target = FindHandler<IScrollHandler>(hit);
  if (!target) return;
  PointerEventData d;
  d.position = screen;
  d.scrollDelta = wheelDelta;
  d.pointerEnter = RefOf(hit);
  Execute<IScrollHandler>(target, [&](auto& h) { h.OnScroll(d); });
}

// The early failures leave `out` as it was, but an off-screen centre is still written to it before
// false is returned.
bool UiScreenCenter(const GameObject& ui, Vector2& out) {
  auto* rt = dynamic_cast<const RectTransform*>(ui.transform());
  if (!rt || !ui.activeInHierarchy()) return false;
  Canvas* canvas = Canvas::Of(rt);
  if (!canvas) return false;
  Canvas* root = canvas->rootCanvas();
  Camera* cam = root->camera();
  if (!cam) return false;
  // Must precede TransformPoint, which would otherwise use the canvas's old placement.
  root->SyncToScreen();
  Vector3 world = rt->TransformPoint(Vector3(rt->rect().center(), 0));
  Vector3 screen = cam->WorldToScreenPoint(world);
  out = Vector2(screen);
  Engine& e = Engine::Current();
  Vector2 lo(cam->rect.x * e.screenWidth(), cam->rect.y * e.screenHeight());
  // A camera with rect.x = 0.5 and z = 0.5 on a 1080 pixel wide screen accepts x from 540 to 1080,
  // both ends included.
  Vector2 hi = lo + root->pixelSize();
  return out.x >= lo.x && out.y >= lo.y && out.x <= hi.x && out.y <= hi.y;
}

}  // namespace engine
