#pragma once

#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/puzzle_main.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/render/texture.h"

class PuzzleController;
struct PuzzleData;
struct SaveSlot;

namespace engine {
class Image;
}

// The game scene's board builder and the owner of the piece lists. On the first frame it reads
// the hand-off, draws the grid lines, makes one piece per cell from the templates, paints the
// picture on each, records each home, and lays the shuffled pieces into the tray.
class PuzzleGenerator : public engine::Component {
 public:
  engine::TexturePtr image;
  engine::Vector2 size{5, 5};
  std::string topLeftPiece = "11";
  engine::Ref<PuzzleMain> main;
  engine::Ref<engine::Transform> firstScrollInit;
  engine::Ref<engine::Transform> contentPuzzleScroll;
  engine::Ref<engine::Transform> lineBoard;
  engine::Ref<engine::Image> borderPiecesButtonImage;
  engine::SpritePtr borderPiecesOn, borderPiecesOff;
  engine::Ref<engine::Image> moveInButtonImage;
  engine::SpritePtr moveInPuzzleOn, moveInPuzzleOff;
  engine::Ref<engine::GameObject> linesH;
  engine::Ref<engine::GameObject> linesV;
  std::vector<engine::Vector3> puzzlePosition;
  std::vector<engine::Ref<engine::GameObject>> pieces;
  std::vector<engine::Ref<engine::GameObject>> defaultPieces;
  std::vector<std::vector<engine::Ref<PuzzleController>>> boardMatrix;  // [column][row]
  float width = 0;
  int totalCorner = 0;
  int totalCornerNotInPos = 0;
  int outScrollPuzzle = 0;
  bool isShowingCorner = false;
  std::string contentLink;
  int slotIndex = -1;
  bool isLoad = false;
  bool isIncompletedMode = false;
  bool isRotatingMode = false;

  // Largest board the game builds; bigger hand-offs are refused like boards under 2.
  static constexpr int kMaxPiecesPerSide = 20;

  void Start() override;

  // Variant code of a 1-based cell: "TL", "T", "TR", "L", "C", "R", "BL", "B", "BR".
  std::string GetType(engine::Vector2 pos) const;
  // World position of the home of cell (pos.x, pos.y), 1-based; pos.z is ignored.
  engine::Vector3 PiecePosition(engine::Vector3 pos) const;
  engine::Ref<engine::GameObject> CreateNewPiece(engine::Vector2 piece, engine::Vector2 pos,
                                                 const std::string& pType);
  void InitPiece(const engine::Ref<engine::GameObject>& piece, engine::Vector2 pos);
  void SetLinesHorizontal();
  void SetLinesVertical();
  void SetLines() {
    SetLinesHorizontal();
    SetLinesVertical();
  }
  void SetPieces();
  void RandomListPuzzle();
  float GetRatio() const { return board_geometry::kBoardExtent; }
  float GetContentWidth() const;

  // Tray layout: keeps the tray's slots packed.
  void RescaleContentSize(int _index);
  void MoveAllPuzzleToNewPos(int _index);
  void SetOnePuzzleToNewPos(PuzzleController& _puzzle, int _index);
  void MoveCurrentPuzzleToNext(int _index);
  void MoveCurrentPuzzleToPrevious(int _index);
  float GetWidthBetweenTwoPuzzle() const { return width; }
  int GetColNumber() const { return static_cast<int>(size.x); }

  // The border-pieces filter and the move-in button.
  void ShowCornerPuzzleButton();
  void ShowCornerPuzzle();
  void ShowAllPuzzle();
  void MoveInPuzzle();
  void IncreaseOutPuzzle();
  void DecreaseOutPuzzle();
  void IncreaseCornerPuzzle() { ++totalCorner; }
  void DecreaseCornerPuzzle() { --totalCorner; }
  void DecreaseTotalCornerNotInPos();
  bool GetIsShowingCorner() const { return isShowingCorner; }
  const std::vector<std::vector<engine::Ref<PuzzleController>>>& GetBoardMatrix() const {
    return boardMatrix;
  }
  bool GetIsPlayingRotatingMode() const { return isRotatingMode; }
  const std::vector<engine::Ref<engine::GameObject>>& GetPiecesList() const { return pieces; }

  // Board save and restore (puzzle_generator_save.cpp).
  void SaveFile();
  void LoadFile(int _slotIndex);

  // Builds the board from the hand-off (or the defaults), as on the first frame.
  void Generate();

 private:
  bool ResumingSlot() const;
  bool SizeIsBuildable() const;
  void CentreBoardMap();
  void BuildLines(bool horizontal);
  void SizeTrayContent();
  void SizeTrayContent(float w);
  void ShowButton(const engine::Ref<engine::Image>& image, const engine::SpritePtr& sprite);
  bool handOffSaysNewGame_ = false;

  // ---- Board save and restore (puzzle_generator_save.cpp) ----
 public:
  // Started by LoadFile: after the next physics step, restored loose pieces join the neighbours
  // they lie against (merged groups are not stored, only piece positions).
  engine::Routine GroupLoadedPuzzle();
  void SetSaveSlotIndex(int index) { slotIndex = index; }
  // Copies of the data manager's in-progress slots if isIncompletedMode, else of its completed
  // ones; none without a data manager.
  std::vector<SaveSlot> GetSaveSlot() const;
  // Pieces home in per cent, halves to the even neighbour; 100 only when every piece is home.
  static int PercentFinish(int placed, int total);

 private:
  void RestorePiece(PuzzleController& pc, const PuzzleData& saved, engine::Transform* boardNode);
  // ---- end of board save and restore ----
};
