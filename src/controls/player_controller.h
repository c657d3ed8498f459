#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace engine {
class ScrollRect;
}

// Arbitrates between the piece tray and the pieces: which piece is held, and when a gesture
// belongs to the tray.
class PlayerController : public engine::Component {
 public:
  engine::Ref<engine::ScrollRect> puzzleScroll;
  engine::Ref<engine::Transform> boardPuzzle;
  engine::Ref<engine::Transform> puzzleScrollContent;
  engine::Ref<engine::GameObject> currClickPuzzle;
  engine::Ref<engine::Transform> currClickPuzzleTransform;
  float currentMousePositionX = 0;
  bool isDraggingScroll = false;
  bool isSwappingPuzzle = false;
  bool isFirstTimeEnter = false;
  bool isMouseOnScroll = false;
  float moveInDistance = 0;
  bool isReward = false;
  std::vector<engine::Ref<engine::GameObject>> randomList;

  void Start() override { randomList.clear(); }

  // Per-board value for 6, 8, 10, 11, 12 or 20 columns; other counts leave it unchanged.
  void OnInitMoveInDistance(int column);
  engine::Ref<engine::Transform> GetBoardPuzzleImageTransform() const { return boardPuzzle; }
};
