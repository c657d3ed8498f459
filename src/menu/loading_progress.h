#pragma once

#include "platform/core/component.h"

namespace engine {
class RectTransform;
}

// The spinner shown while the game scene is prepared: turns its own rectangle while shown.
class LoadingProgress : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rectComponent;
  float rotateSpeed = 200.0f;  // degrees per second

  void Start() override;
  void Update() override;
};
