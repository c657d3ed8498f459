#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/math.h"
#include "platform/ui/pointer_event_data.h"

namespace engine {

class Camera;
class Engine;
class Transform;
struct Touch;

// The UI's pointer handling, a module of the frame loop rather than a component: Install adds
// it to the engine's PointerEvents phase (step 3 of the frame), so UI handlers run before
// colliders' OnMouseDown and before Update, and it keeps working across scene loads. The engine
// owns it.
//
// Each frame it brings every canvas in line with the screen, then for every touch (touch 0 is
// the mouse on the desktop) finds the topmost UI object under it and delivers enter / exit,
// down / up / click and begin-drag / drag / end-drag (pointer_handlers.h). Topmost means the top
// canvas (sorting layer, then order) and in it the graphic drawn last (hierarchy order). A
// graphic counts when it is a raycastTarget, enabled on an active object, no CanvasGroup above
// it stops blocking, and the point lies inside every active clipper (RectMask2D) above it.
// A drag starts once the pointer is dragThreshold screen pixels from the press; then the press
// is released (OnPointerUp) if another object took it, and no click follows.
//
// Under an input capture (InputState) the game's touches and the captured ones are handled the
// same way, but only the capturing canvas is hit: a press on the game's UI is released without
// a click when the capture takes its touch, and nothing under the capture hears a touch.
class EventSystem : public EngineModule {
 public:
  // A fresh system for the engine, replacing the one it had (whose pointers are forgotten).
  static EventSystem& Install(Engine& engine);
  // The system installed in the current engine, or null.
  static EventSystem* current();
  // Whether that pointer is down this frame over a UI object (its release frame included).
  static bool IsPointerOverUI(int pointerId = 0);
  // Whether this frame's mouse-wheel turn (Input::mouseScrollDelta) was over a UI object. Each
  // frame's turn goes to the IScrollHandler under it, after the touches.
  static bool IsWheelOverUI();

  float dragThreshold = 10.0f;

  // The topmost UI object under a screen point, or null. Uses the canvases as last synced. Under
  // an input capture (InputState::SetCapture, the one the next touches meet) only the
  // capturing canvas counts.
  GameObject* Raycast(Vector2 screen) const;
  // The object a press on `hit` goes to: `hit` or its nearest ancestor with an enabled
  // IPointerDownHandler, failing that with an IPointerClickHandler; null when none has either.
  static GameObject* PressTarget(GameObject* hit);
  // State of a pointer that is down this frame, or null.
  const PointerEventData* pointer(int pointerId) const;
  // Delivers a wheel turn (positive y: away from the user) to the IScrollHandler under `screen`
  // (as Raycast finds it).
  void Scroll(Vector2 screen, Vector2 wheelDelta);
  // One frame's work (what the PointerEvents phase runs).
  void Process();

  explicit EventSystem(Engine& engine);
  uint32_t phases() const override { return Bit(FramePhase::PointerEvents); }
  void Run(FramePhase) override { Process(); }

 private:
  struct Pointer {
    PointerEventData data;
    std::vector<Ref<GameObject>> hovered;  // the hit object and its ancestors
    bool overUI = false;
    bool released = false;
  };
  static void SyncCanvases();
  // Only the canvas of `only` when set; nothing at all when `none`.
  GameObject* RaycastIn(Vector2 screen, const GameObject* only, bool none) const;
  GameObject* HitIn(Transform* node, const Camera& cam, Vector2 screen, bool blocks) const;
  void UpdateHover(Pointer& p, GameObject* hit);
  void Deliver(const Touch& t, GameObject* hit);
  void ScrollAt(Vector2 screen, Vector2 wheelDelta, GameObject* hit);
  void ProcessDrag(Pointer& p);
  void Release(Pointer& p, GameObject* hit, bool canClick);

  Engine* engine_;
  std::map<int, Pointer> pointers_;
  bool wheelOverUI_ = false;
};

// Screen position (pixels, bottom-left origin) of the centre of a UI object's rect, with its
// canvas brought in line with the screen first: where an input script taps it. False when the
// object is not an active UI object on a canvas with a camera, or the centre is off-screen.
bool UiScreenCenter(const GameObject& ui, Vector2& out);

}  // namespace engine
