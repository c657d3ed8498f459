#pragma once

#include "platform/core/component.h"

class PuzzleGenerator;
class PlayerController;
class CameraControl;

// The game scene's hub: other game-scene code reaches the board builder, the tray controller
// and the camera through it, and reads its shared flags every frame.
class GameManager : public engine::Component {
 public:
  static engine::Ref<GameManager> Instance() { return instance; }

  engine::Ref<PuzzleGenerator> puzzleManager;
  engine::Ref<PlayerController> playerController;
  engine::Ref<CameraControl> cameraControl;
  bool isSettingOpen = false;

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<GameManager> instance;
};
