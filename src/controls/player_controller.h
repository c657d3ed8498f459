#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "services/admob.h"

class PuzzleController;

namespace engine {
class ScrollRect;
}

// Arbitrates between the piece tray and the pieces: which piece is held, and when a gesture
// belongs to the tray. It also gives the hint, paid in coins or for a rewarded video (the
// advert's listener under "hint").
class PlayerController : public engine::Component, public Admob::IAdInterface {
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
  void Update() override;

  // The tray's pointer events (bound in the scene), with the finger that caused them. Only the
  // primary pointer (the mouse; touch 0) works the tray: it alone presses pieces, and another
  // finger lifting off the tray must not end the gesture of the finger that holds a piece.
  void OnScrollPuzzleEnter(int _pointerId = 0);
  void OnScrollPuzzleExit(int _pointerId = 0);
  void OnScrollPuzzleMouseDown(int _pointerId = 0);
  void OnScrollMouseUp(int _pointerId = 0);
  // A mouse-wheel turn over the tray: with no piece held it scrolls the tray like a press does.
  void OnScrollPuzzleWheel();

  void MovePuzzleInScroll();
  void MovePuzzleOutScroll();
  void MovePuzzleNextOrPrevious(bool _isNext);
  void OnRegisterCurrentPuzzle(engine::Ref<engine::GameObject> _gameObj);
  void ResetCurrPuzzle();
  void SetIsFirstTimerEnterTrue() { isFirstTimeEnter = true; }
  bool GetIsDraggingScroll() const { return isDraggingScroll; }
  engine::Ref<engine::GameObject> GetCurrClickPuzzle() const { return currClickPuzzle; }

  // The hint (player_controller_hint.cpp): one free piece, and its connected neighbour when that
  // is free too, flies home. Nothing while the puzzle is complete or no piece is free. At the
  // price or above (remote "hint_money") it is paid and logged ("use_hint"); below it a rewarded
  // video is asked for, and the hint follows when the video closes after earning its reward.
  void HintSkill();
  // Fills randomList with the pieces neither home, nor in a group, nor in the player's hand;
  // true when there is one.
  bool CheckHintUse();
  // Places one of randomList (and maybe its neighbour), then takes `skillCost` coins.
  void NewHintSkill(int skillCost);
  void MovePuzzleToRightSpot(engine::Ref<engine::GameObject> _puzzleONe);
  void onRewardedVideo() override { isReward = true; }
  void onAdClosed() override;

  // Per-board value for 6, 8, 10, 11, 12 or 20 columns; other counts leave it unchanged.
  void OnInitMoveInDistance(int column);
  engine::Ref<engine::Transform> GetBoardPuzzleImageTransform() const { return boardPuzzle; }

 private:
  engine::Ref<PuzzleController> Held() const;
};
