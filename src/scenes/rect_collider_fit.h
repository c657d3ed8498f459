#pragma once

#include "platform/core/component.h"

// Keeps the object's 2D box collider covering its UI rectangle (which follows the screen size).
class RectColliderFit : public engine::Cloneable<RectColliderFit> {
 public:
  void Start() override { Fit(); }
  void Update() override { Fit(); }
  void Fit();
};
