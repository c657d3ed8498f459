#include "controls/player_controller.h"

void PlayerController::OnInitMoveInDistance(int column) {
  switch (column) {
    case 6:
      moveInDistance = 0.1f;
      break;
    case 8:
      moveInDistance = -0.15f;
      break;
    case 10:
      moveInDistance = -0.25f;
      break;
    case 11:
      moveInDistance = -0.3f;
      break;
    case 12:
      moveInDistance = -0.32f;
      break;
    case 20:
      moveInDistance = -0.48f;
      break;
    default:
      break;
  }
}

#include <algorithm>
#include <cmath>

#include "board/common_ultilities.h"
#include "board/game_layers.h"
#include "board/puzzle_generator.h"
#include "game/game_scene.h"
#include "pieces/puzzle_controller.h"
#include "platform/input/input.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/camera.h"
#include "platform/ui/scroll_rect.h"

using engine::Vector2;
using engine::Vector3;

using GameScene::Board;
using GameScene::PointerWorld;

namespace {

// Sliding a held piece along the tray moves it one slot per slot's width of finger travel (a
// slot is 200 canvas units, 0.83 world units at the default zoom); a step to the right asks
// for a little more.
constexpr float kSwapLeftDistance = 0.8f, kSwapRightDistance = 1.0f;
// The dock's top edge (30 % of the screen): a finger leaving the tray below it went sideways
// or down and keeps the piece in the tray; only one leaving above it pulls the piece out.
constexpr float kTrayExitVy = 0.3f;

}  // namespace

engine::Ref<PuzzleController> PlayerController::Held() const {
  return currClickPuzzle ? currClickPuzzle->GetComponent<PuzzleController>()
                         : engine::Ref<PuzzleController>();
}

void PlayerController::OnRegisterCurrentPuzzle(engine::Ref<engine::GameObject> _gameObj) {
  currClickPuzzle = _gameObj;
  currClickPuzzleTransform = _gameObj ? engine::RefTo(_gameObj->transform()) : nullptr;
}

void PlayerController::ResetCurrPuzzle() {
  currClickPuzzle = nullptr;
  isDraggingScroll = false;
  isSwappingPuzzle = false;
}

void PlayerController::Update() {
  if (isSwappingPuzzle) {
    const float dx = PointerWorld().x - currentMousePositionX;
    if (dx <= -kSwapLeftDistance)
      MovePuzzleNextOrPrevious(false);
    else if (dx >= kSwapRightDistance)
      MovePuzzleNextOrPrevious(true);
  }
  if (!currClickPuzzle || !isMouseOnScroll || isDraggingScroll) return;
  const Vector3 p = currClickPuzzle->transform()->position();
  const int mask = GameLayers::PuzzleScroll.mask();
  if (!engine::Physics2D::Raycast(Vector2(p.x, p.y), Vector2(0, 1), 1000.0f, mask)) return;
  auto held = Held();
  // A piece pressed in its slot is in the tray already: it does not come in (and count) again.
  if (held && held->isInScroll) return;
  if (held && !held->isMerged)
    if (PuzzleGenerator* b = Board()) b->DecreaseOutPuzzle();
  isDraggingScroll = true;
  MovePuzzleInScroll();
}

void PlayerController::MovePuzzleInScroll() {
  auto p = Held();
  PuzzleGenerator* board = Board();
  if (!p || p->isMerged || !board || !puzzleScrollContent) return;
  p->SetTotalRotate();
  p->ResetRotateTransform();
  engine::Transform* node = currClickPuzzle->transform();
  node->SetParent(puzzleScrollContent.get(), true);
  Vector3 lp = node->localPosition();
  node->SetLocalPosition(Vector3(lp.x, lp.y, -10));
  p->SetScaleNewDefault();
  // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4); q is rounded to 1/1000 first so that
  // a position a float's breadth off a half still counts as the half.
  const float q = std::round(node->localPosition().x / board->width * 1000.0f) / 1000.0f;
  int index = static_cast<int>(std::fabs(std::nearbyint(q)));
  const int count = puzzleScrollContent->childCount();
  if (count == 1)
    index = 0;
  else if (index >= count)
    index = count - 1;
  node->SetSiblingIndex(index);
  if (board->isShowingCorner) ++board->totalCorner;
  // This lays the piece into its slot too; laying it once more would turn it from the turned
  // position and leave a turned piece off its slot.
  board->RescaleContentSize(index);
  currentMousePositionX = node->position().x;
  isSwappingPuzzle = true;
}

void PlayerController::OnScrollPuzzleEnter(int _pointerId) {
  if (_pointerId != 0) return;
  isMouseOnScroll = true;
  auto held = Held();
  if (!(held && held->isMerged)) isFirstTimeEnter = true;
}

void PlayerController::OnScrollPuzzleExit(int _pointerId) {
  if (_pointerId != 0) return;
  auto held = Held();
  if (held && held->isMerged) return;
  engine::Camera* cam = engine::Camera::main();
  Vector2 m = engine::Input::mousePosition();
  const float vy = cam ? cam->ScreenToViewportPoint(Vector3(m.x, m.y, 0)).y : 1.0f;
  if (vy <= (kTrayExitVy + GameScene::BottomInset())) return;
  isMouseOnScroll = false;
  isDraggingScroll = false;
  isSwappingPuzzle = false;
  if (held) MovePuzzleOutScroll();
}

void PlayerController::MovePuzzleOutScroll() {
  auto p = Held();
  PuzzleGenerator* board = Board();
  if (!p || !board || !boardPuzzle) return;
  const bool wasInTray = p->isInScroll;
  if (wasInTray) board->IncreaseOutPuzzle();
  if (puzzleScroll) puzzleScroll->SetEnabled(false);
  engine::Transform* node = currClickPuzzle->transform();
  if (node->parent() != boardPuzzle.get()) p->SetScaleDefault();
  node->SetParent(boardPuzzle.get(), true);
  p->isInScroll = false;
  p->SetScalePuzzle(CommonUltilities::GetPuzzleRatio(board->GetColNumber()));
  Vector3 w = node->position();
  node->SetPosition(Vector3(w.x, w.y, -1));
  if (wasInTray && board->isShowingCorner && p->isCorner) --board->totalCorner;
  board->RescaleContentSize(p->currentIndex);
  // The tray stands still while the piece is out: not where a spring-back was cut short or the
  // shorter content left it, with an empty slot showing at an end.
  if (puzzleScroll)
    puzzleScroll->SetHorizontalNormalizedPosition(
        std::clamp(puzzleScroll->horizontalNormalizedPosition(), 0.0f, 1.0f));
}

void PlayerController::OnScrollPuzzleMouseDown(int _pointerId) {
  if (_pointerId != 0) return;
  auto held = Held();
  if (held && held->isMerged) return;
  isDraggingScroll = true;
  if (puzzleScroll) puzzleScroll->SetEnabled(true);
}

void PlayerController::OnScrollMouseUp(int _pointerId) {
  if (_pointerId != 0) return;
  isFirstTimeEnter = false;
  isDraggingScroll = false;
  isSwappingPuzzle = false;
}

void PlayerController::OnScrollPuzzleWheel() {
  if (!currClickPuzzle && puzzleScroll) puzzleScroll->SetEnabled(true);
}

void PlayerController::MovePuzzleNextOrPrevious(bool _isNext) {
  if (!currClickPuzzle || !puzzleScrollContent) return;
  PuzzleGenerator* board = Board();
  engine::Transform* node = currClickPuzzle->transform();
  const int i = node->GetSiblingIndex();
  currentMousePositionX = PointerWorld().x;
  if (!board) return;
  if (_isNext) {
    if (i + 1 < puzzleScrollContent->childCount()) {
      node->SetSiblingIndex(i + 1);
      board->MoveCurrentPuzzleToNext(i);
    }
  } else if (i != 0) {
    node->SetSiblingIndex(i - 1);
    board->MoveCurrentPuzzleToPrevious(i);
  }
}
