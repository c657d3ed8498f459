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
  bool isVictoryRunning = false;
  bool isBackgroundScrollOn = false;
  int totalScore = 0;    // pieces of the board
  int currentScore = 0;  // pieces that have reached home

  void Awake() override;
  void Start() override;

  void SetTotalScore();
  // Counts one placed piece.
  void IncreaseCurrentScore();
  int GetCurrentScore() const { return currentScore; }
  int GetTotalScore() const { return totalScore; }
  void OnDestroy() override;

 private:
  static engine::Ref<GameManager> instance;
};
