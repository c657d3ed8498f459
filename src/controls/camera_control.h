#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {
class Camera;
}

// Pans the game camera with one finger and zooms it with two (on the desktop also with Ctrl +
// wheel anywhere, or the wheel alone over the board).
// Lives beside GameManager on the game scene's manager object; camera_GameObject must be wired
// with the scene. Nothing moves while a piece is held, during the victory, or while the
// settings or the background picker are open; isLockMoveScreen stops panning only.
class CameraControl : public engine::Cloneable<CameraControl> {
 public:
  engine::Ref<engine::GameObject> camera_GameObject;
  engine::Ref<engine::Camera> cameraMain;  // taken from camera_GameObject in Start
  engine::Vector3 newPosition{0, 0, 0};
  engine::Vector3 startPosition{0, 0, 0};  // the world point the pan keeps under the finger
  engine::Vector2 DragStartPosition{0, 0};
  engine::Vector2 DragNewPosition{0, 0};
  engine::Vector2 Finger0Position{0, 0};
  bool isLockMoveScreen = false;
  bool isDragScreen = false;
  bool isZooming = false;  // set by OnZoomingCamera; pauses panning until every finger is up
  float DistanceBetweenFingers = 0;
  float perspectiveZoomSpeed = 0.5f;  // degrees per pixel of pinch
  float orthoZoomSpeed = 0.008f;      // size units per pixel of pinch

  void Start() override;
  void Update() override;

  // One finger: a press above 40 % of the screen starts a pan; the camera then stays within
  // x -12..-7 and y -0.6..2.
  void OnDragCamera();
  // Two fingers: orthographic size between 3 and 5.5 about the camera's centre.
  void OnZoomCameraTest();
  // A pinch on world points (size 3..6); the per-frame step does not call it.
  void OnZoomingCamera();

  engine::Vector3 GetWorldPosition() const;
  engine::Vector2 GetWorldPositionOfFinger(int FingerIndex) const;
  void SetIsLockMoveScreen(bool _isDragScreen) { isLockMoveScreen = _isDragScreen; }
  bool GetIsLockMoveScreen() const { return isLockMoveScreen; }

 private:
  // Zooms as a pinch whose finger distance shrank by `diff` pixels.
  void ApplyPinch(float diff);

  // Frame of the last pan step. After missed frames (other finger counts, a block, the lock)
  // the anchor is taken again where the finger is, so the camera does not jump on resuming.
  uint64_t lastPanFrame_ = 0;
};
