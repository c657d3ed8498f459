#include "controls/camera_control.h"

#include <algorithm>

#include "board/game_config.h"
#include "controls/player_controller.h"
#include "game/game_scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPanStartViewportY = 0.4f;  // the tray and the toolbar lie below
constexpr float kPinchMinSize = 3.0f;
constexpr float kPinchMaxSize = 5.5f;
constexpr float kWorldPinchMaxSize = 6.0f;
constexpr float kPinchPerWheelStep = 40.0f;  // pixels of pinch, as Ctrl + wheel gives

bool PieceHeld() {
  PlayerController* tray = GameScene::Tray();
  return tray && tray->currClickPuzzle;
}

bool TrayScrolling() {
  PlayerController* tray = GameScene::Tray();
  return tray && tray->isDraggingScroll;
}

// Someone else owns the gesture: a held piece, the victory, the background picker, a panel.
bool Blocked() { return PieceHeld() || GameScene::CameraBlocked(); }

}  // namespace

void CameraControl::Start() {
  cameraMain = camera_GameObject ? camera_GameObject->GetComponent<engine::Camera>()
                                 : engine::Ref<engine::Camera>();
}

void CameraControl::Update() {
  // The release may land in a frame the pan step never sees (two fingers down, a block, the
  // lock); the pan still ends there, or the next press in the tray would carry it on.
  if (!Input::GetMouseButton(0)) isDragScreen = false;
  if (!cameraMain || !camera_GameObject || Blocked()) return;
  const int touches = Input::touchCount();
  if (touches == 0 && isZooming) isZooming = false;
  if (touches == 1)
    OnDragCamera();
  else if (touches == 2)
    OnZoomCameraTest();
  // Ctrl + wheel on the desktop: a pinch of that many pixels, positive spreading. The wheel
  // alone zooms the same way over the board; over the tray or a control the UI has it.
  if (touches < 2 && Input::pinchDelta() != 0) ApplyPinch(-Input::pinchDelta());
  const float wheel = Input::mouseScrollDelta().y;
  if (touches < 2 && wheel != 0 && !engine::EventSystem::IsWheelOverUI())
    ApplyPinch(-wheel * kPinchPerWheelStep);
}

void CameraControl::OnDragCamera() {
  if (isLockMoveScreen || !cameraMain || !camera_GameObject) return;
  if (Input::GetMouseButtonUp(0)) {
    isDragScreen = false;
  } else if (Input::GetMouseButtonDown(0) && !PieceHeld() && !TrayScrolling()) {
    const Vector2 m = Input::mousePosition();
    if (cameraMain->ScreenToViewportPoint(Vector3(m.x, m.y, 0)).y >
        (kPanStartViewportY + GameScene::BottomInset())) {
      isDragScreen = true;
      startPosition = GetWorldPosition();
      lastPanFrame_ = engine::Time::frameCount();
    }
  }
  if (!isDragScreen || isZooming) return;
  const uint64_t frame = engine::Time::frameCount();
  if (lastPanFrame_ + 1 < frame) {
    // Anchor where the finger was a frame ago, so this frame's move still pans.
    const engine::Touch* t = Input::FindTouch(0);
    const Vector2 before = Input::mousePosition() - (t ? t->deltaPosition : Vector2(0, 0));
    startPosition = cameraMain->ScreenToWorldPoint(Vector3(before.x, before.y, 0));
  }
  lastPanFrame_ = frame;

  engine::Transform* cam = camera_GameObject->transform();
  newPosition = GetWorldPosition();
  cam->Translate(-(newPosition - startPosition));
  Vector3 p = cam->position();
  if (p.x >= GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_RIGHT)
    cam->SetPosition(Vector3(GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_RIGHT, p.y, -10));
  else if (p.x <= GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_LEFT)
    cam->SetPosition(Vector3(GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_LEFT, p.y, -10));
  p = cam->position();
  if (p.y >= GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_UP)
    cam->SetPosition(Vector3(p.x, GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_UP, -10));
  else if (p.y <= GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_DOWN)
    cam->SetPosition(Vector3(p.x, GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_DOWN, -10));
}

void CameraControl::OnZoomCameraTest() {
  const engine::Touch t0 = Input::GetTouch(0);
  const engine::Touch t1 = Input::GetTouch(1);
  const float prev =
      engine::Distance(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
  const float now = engine::Distance(t0.position, t1.position);
  ApplyPinch(prev - now);
}

void CameraControl::ApplyPinch(float diff) {
  if (!cameraMain) return;
  engine::Camera& cam = *cameraMain;
  if (cam.orthographic) {
    float size = cam.orthographicSize + diff * orthoZoomSpeed;
    if (size > kPinchMaxSize) size = kPinchMaxSize;
    cam.orthographicSize = std::max(size, kPinchMinSize);
  } else {
    cam.fieldOfView = std::clamp(cam.fieldOfView + diff * perspectiveZoomSpeed, 0.1f, 179.9f);
  }
}

void CameraControl::OnZoomingCamera() {
  if (PieceHeld() || TrayScrolling()) return;
  if (Input::GetTouch(1).phase == engine::TouchPhase::Moved && cameraMain) {
    isZooming = true;
    DragNewPosition = GetWorldPositionOfFinger(1);
    const float step = 2.0f * glm::length(DragNewPosition - DragStartPosition);
    const float d = engine::Distance(DragNewPosition, Finger0Position);
    float& size = cameraMain->orthographicSize;
    if (d < DistanceBetweenFingers)
      size = std::min(size + step, kWorldPinchMaxSize);
    else
      size = std::max(size - step, kPinchMinSize);
    DistanceBetweenFingers = d;
  }
  DragStartPosition = GetWorldPositionOfFinger(1);
  Finger0Position = GetWorldPositionOfFinger(0);
}

Vector3 CameraControl::GetWorldPosition() const {
  const Vector2 m = Input::mousePosition();
  return cameraMain ? cameraMain->ScreenToWorldPoint(Vector3(m.x, m.y, 0)) : Vector3(m, 0);
}

Vector2 CameraControl::GetWorldPositionOfFinger(int FingerIndex) const {
  const Vector2 s = Input::GetTouch(FingerIndex).position;
  auto cam = camera_GameObject ? camera_GameObject->GetComponent<engine::Camera>()
                               : engine::Ref<engine::Camera>();
  if (!cam) return s;
  const Vector3 w = cam->ScreenToWorldPoint(Vector3(s.x, s.y, 0));
  return Vector2(w.x, w.y);
}
