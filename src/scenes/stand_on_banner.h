#pragma once

#include "platform/core/component.h"

// Keeps a full-width band of the game canvas standing on the banner at the screen's foot, as the
// dock does: its vertical anchors are `bottom` and `top` (shares of the canvas height without a
// banner) raised by the banner's share of the screen.
class StandOnBanner : public engine::Cloneable<StandOnBanner> {
 public:
  float bottom = 0;
  float top = 0;

  void Start() override { Apply(); }
  void Update() override { Apply(); }
  void Apply();
};
