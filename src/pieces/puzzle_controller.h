#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace engine {
class BoxCollider2D;
}

// One piece's state: its home cell, its home and tray positions, and where it is now (tray,
// loose on the board, in a group, or home; the flags and the parent agree).
class PuzzleController : public engine::Component {
 public:
  enum class MergeDirection : int32_t { LEFT = 0, RIGHT = 1, TOP = 2, BOTTOM = 3, NONE = 4 };

  int idPositionX = 0;
  int idPositionY = 0;
  engine::Ref<engine::BoxCollider2D> collider2D;
  engine::Ref<engine::Transform> puzzleTransform;
  engine::Ref<engine::GameObject> connectedNeighbor;
  int currentIndex = 0;
  int totalChild = 0;
  int totalRotate = 0;
  float currentPositionX = 0;
  float currentPositionY = 0;
  float movingSpeed = 800;
  bool isHeld = false;
  bool isInScroll = false;
  bool isInRightPos = false;
  bool isMerged = false;
  bool isCorner = false;
  engine::Vector3 targetPos{0, 0, 0};
  engine::Vector3 rightPos{0, 0, 0};
  MergeDirection mergeDir = MergeDirection::NONE;
  float timer = 0;

  void Awake() override;
  void Update() override;
  void OnMouseDown() override;
  void OnMouseUp() override;

  // Press, drag and release.
  void OnUpdate();
  void OnClickDownPuzzle();
  void OnDragPuzzle();
  void ShootRayBoxCast();
  engine::Vector2 GetRealPos() const;

  // Snapping home and merging with neighbours.
  bool OnCheckNeighbor(PuzzleController& puzzleNeighbor);
  void MergeParentPuzzle(engine::Transform* _puzzleNeighbor);
  void MoveToMergePuzzle(MergeDirection _moveDir, engine::Transform* _puzzleNeighbor);
  engine::Routine MovePuzzleToSpecificPoint(engine::Vector3 _offset);
  void MoveToRightPos();
  engine::Routine MoveToRightPosCour(bool _solo);
  void MoveAllChildToRightPos();
  void SetToRightPos();

  // Turning on the board and the highlight.
  void RotateOutScroll();
  void StartLightUp();
  engine::Routine LightUpCour();
  void LightUpAround();
  float lightUp() const;

  void OnInit(int _positionX, int _positionY, int _index, engine::Vector2 _rightPos);
  void SetScalePuzzle(float _scaleRatio);
  void SetScaleDefault();
  void SetScaleNewDefault();
  void SetIsCorner(bool _isCorner) { isCorner = _isCorner; }

  engine::Ref<engine::GameObject> GetNeighbor() const { return connectedNeighbor; }
  engine::Vector2 GetRightPos() const { return {rightPos.x, rightPos.y}; }
  int GetCurrentIndex() const { return currentIndex; }
  int GetIDPositionX() const { return idPositionX; }
  int GetIDPositionY() const { return idPositionY; }
  bool GetIsRightPos() const { return isInRightPos; }
  bool GetIsMerge() const { return isMerged; }
  bool GetIsCorner() const { return isCorner; }
  bool GetIsInScroll() const { return isInScroll; }

  // Puts the piece into its tray slot (re-applying its quarter turns in rotation mode).
  void ResetToTargetPos();
  void SetNewTargetPosInScroll(engine::Vector3 _targetPos, int _index);
  void SetIsInParent(bool _isInScroll) { isInScroll = _isInScroll; }
  void SetConnectedNeighbor(engine::Ref<engine::GameObject> _neighbor) {
    connectedNeighbor = std::move(_neighbor);
  }
  void RotateInScroll();
  // One quarter turn in the tray, whatever the mode.
  void RotateInScrollOneTime();
  void SetTotalRotate();
  void ResetRotateTransform();

  // The node that moves: puzzleTransform, or the own node before the creation step ran.
  engine::Transform* node() const;
  static bool IsRotatingMode();
  bool IsUpright() const;

 private:
  // The press area: the cell on the board, where the tabs lie over the neighbours' cells; the
  // box around the whole shape in the tray, where pieces lie apart and a press on a tab must
  // take the piece, not scroll the tray.
  void UsePressArea(bool tray);
  bool trayPressArea_ = false;
  engine::Vector2 boardPressSize_{0, 0}, boardPressOffset_{0, 0};

  // The held piece (and its group) draws above the board and lifts its shadow.
  void SetLifted(bool lifted);
  void SettleHome();
  // Moves a piece (or its group) that comes to rest out of every view the camera's pan limits
  // allow back to the nearest place one of them shows.
  void KeepInReach();
  static void PlaySound(int effect);

  // A mouse press keeps the point it grabbed under the pointer (in the dragged node's own frame,
  // so a piece growing out of the tray grows about it); the lift above the pointer is for a
  // finger, which would hide the piece.
  bool grabbedByMouse_ = false;
  engine::Vector3 grabLocal_{0, 0, 0};
};
