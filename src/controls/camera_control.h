#pragma once

#include "platform/core/component.h"

// Pans and zooms the game camera; lives beside GameManager on the game scene's manager object.
class CameraControl : public engine::Component {
 public:
  engine::Ref<engine::GameObject> camera_GameObject;
  bool isLockMoveScreen = false;
  bool isDragScreen = false;
};
