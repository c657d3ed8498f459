/*
 * Finds the parts of the game scene and answers questions about its state, asking GameManager or
 * the engine afresh on each call and caching nothing. The lookups build on each other: BoardNode
 * goes through the tray, and Ratio through the board. The pointers returned carry no ownership, so
 * callers should ask again rather than keep them.
 */
#include "game/game_scene.h"

#include "board/common_ultilities.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/services/ad_network.h"
#include "platform/ui/rect_transform.h"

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
  // A board whose column count is still zero or less gets the same fallback of 6 as no board at
  // all.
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

float BottomInset() {
  auto gm = GameManager::Instance();
  if (!gm || !gm->puzzleScroll) return 0;
  // Where the dock really is, so the rules stay in step with what the player sees.
  auto* strip = dynamic_cast<const engine::RectTransform*>(gm->puzzleScroll->transform());
  // The lower anchor is already a share of the parent's height, so it needs no division by the
  // screen.
  return strip ? strip->anchorMin().y : 0;
}

float BannerInset() {
  if (!engine::Engine::HasCurrent()) return 0;
  engine::Engine& e = engine::Engine::Current();
  const engine::AdNetwork* network = e.module<engine::AdNetwork>();
  // The height test also guards the division below.
  if (!network || e.screenHeight() <= 0) return 0;
  std::optional<engine::AdRect> banner = network->bannerRect();
  // Only the banner's height counts: 150 pixels on a screen 2400 high give 0.0625.
  return banner ? static_cast<float>(banner->h) / static_cast<float>(e.screenHeight()) : 0;
}

bool ModalOpen() {
  auto gm = GameManager::Instance();
  return gm && gm->isSettingOpen;
}

bool CameraBlocked() {
  auto gm = GameManager::Instance();
  // Wider than ModalOpen: the picker and the victory stop the camera without counting as a modal
  // panel.
  return gm && (gm->isVictoryRunning || gm->isBackgroundScrollOn || gm->isSettingOpen);
}

}  // namespace GameScene
