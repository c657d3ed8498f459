#include "pieces/puzzle_controller.h"

#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "board/puzzle_generator.h"
#include "game/game_manager.h"
#include "platform/physics/box_collider_2d.h"

using engine::Vector2;
using engine::Vector3;

void PuzzleController::Awake() {
  puzzleTransform = engine::RefTo(transform());
  collider2D = GetComponent<engine::BoxCollider2D>();
}

engine::Transform* PuzzleController::node() const {
  return puzzleTransform.get() ? puzzleTransform.get() : transform();
}

bool PuzzleController::IsRotatingMode() {
  auto gm = GameManager::Instance();
  return gm && gm->puzzleManager && gm->puzzleManager->isRotatingMode;
}

void PuzzleController::OnInit(int _positionX, int _positionY, int _index, Vector2 _rightPos) {
  idPositionX = _positionX;
  idPositionY = _positionY;
  currentIndex = _index;
  rightPos = Vector3(_rightPos.x, _rightPos.y, -1.0f);
}

void PuzzleController::SetScalePuzzle(float _scaleRatio) {
  float s = GameConfig::NEW_PUZZLE_DEFAULT_SCALE_IN_WORLD * _scaleRatio;
  node()->SetLocalScale(Vector3(s, s, s));
}

void PuzzleController::SetScaleDefault() {
  const float s = GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL_WORLD;
  node()->SetLocalScale(Vector3(s, s, 1.0f));
}

void PuzzleController::SetScaleNewDefault() {
  const float s = GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL;
  node()->SetLocalScale(Vector3(s, s, 1.0f));
}

void PuzzleController::ResetToTargetPos() {
  ResetRotateTransform();
  node()->SetLocalPosition(targetPos);
  RotateInScroll();
}

void PuzzleController::SetNewTargetPosInScroll(Vector3 _targetPos, int _index) {
  targetPos = _targetPos;
  currentIndex = _index;
  ResetToTargetPos();
  isInScroll = true;
}

void PuzzleController::RotateInScroll() {
  if (!IsRotatingMode()) return;
  for (int i = 0; i < totalRotate; ++i) RotateInScrollOneTime();
}

void PuzzleController::RotateInScrollOneTime() {
  engine::Transform* t = node();
  t->Rotate(Vector3(0, 0, 90), engine::Space::Self);
  float o = CommonUltilities::GetOthographicRatio();
  t->Translate(Vector3(0, GameConfig::TRANSLATE_Y_IN_SCROLL / (2.0f * o), 0), engine::Space::Self);
  targetPos = t->localPosition();
}

void PuzzleController::SetTotalRotate() {
  totalRotate = static_cast<int>(node()->eulerAngles().z) / 90;
}

void PuzzleController::ResetRotateTransform() {
  if (!IsRotatingMode()) return;
  node()->SetEulerAngles(Vector3(0, 180, 0));
}
