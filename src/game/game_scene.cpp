#include "game/game_scene.h"

#include "board/common_ultilities.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

using engine::Vector3;

namespace GameScene {

PuzzleGenerator* Board() {
  auto gm = GameManager::Instance();
  return gm && gm->puzzleManager ? gm->puzzleManager.get() : nullptr;
}

PlayerController* Tray() {
  auto gm = GameManager::Instance();
  return gm && gm->playerController ? gm->playerController.get() : nullptr;
}

engine::Transform* BoardNode() {
  PlayerController* tray = Tray();
  return tray && tray->boardPuzzle ? tray->boardPuzzle.get() : nullptr;
}

float Ratio() {
  PuzzleGenerator* board = Board();
  const int columns = board ? static_cast<int>(board->size.x) : 6;
  return CommonUltilities::GetPuzzleRatio(columns > 0 ? columns : 6);
}

Vector3 PointerWorld() {
  engine::Camera* cam = engine::Camera::main();
  const engine::Vector2 p = engine::Input::mousePosition();
  return cam ? cam->ScreenToWorldPoint(Vector3(p.x, p.y, 0)) : Vector3(p, 0);
}

Vector3 PointerViewport() {
  engine::Camera* cam = engine::Camera::main();
  const engine::Vector2 p = engine::Input::mousePosition();
  return cam ? cam->ScreenToViewportPoint(Vector3(p.x, p.y, 0)) : Vector3(0);
}

bool ModalOpen() {
  auto gm = GameManager::Instance();
  return gm && gm->isSettingOpen;
}

bool CameraBlocked() {
  auto gm = GameManager::Instance();
  return gm && (gm->isVictoryRunning || gm->isBackgroundScrollOn || gm->isSettingOpen);
}

}  // namespace GameScene
