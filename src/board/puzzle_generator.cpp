/*
 * Builds the board on the first frame and afterwards keeps the tray, the border filter and the
 * move-in button in step. Generate settles size, picture and save slot from the hand-off, then
 * places the grid lines; SetPieces tiles the templates, records homes and fills the tray, after
 * which the shuffle and, for a resumed slot, LoadFile run. Slot k of the tray is
 * puzzlePosition[k], and a tray piece's sibling index is meant to equal its slot. The shuffle
 * reorders pieces, while defaultPieces keeps build order, which saving and loading index by. The
 * counters outScrollPuzzle and totalCorner drive the move-in button and the filtered tray width.
 */
#include "board/puzzle_generator.h"

#include <algorithm>
#include <cmath>

#include "board/board_geometry.h"
#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "board/game_layers.h"
#include "board/pass_information.h"
#include "board/piece_shape_generator.h"
#include "controls/player_controller.h"
#include "data/data_manager.h"
#include "game/game_scene.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive.h"
#include "platform/render/sorting_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace {
// The template sheet: kGrid x kGrid cells, each kCell of the texture across.
constexpr int kGrid = board_geometry::kTemplateGrid;
constexpr float kCell = board_geometry::kTemplateCell;
}  // namespace

void PuzzleGenerator::Start() { Generate(); }

void PuzzleGenerator::Generate() {
  // Without a hand-off the field defaults stand: a 5 x 5 board with no slot to resume.
  auto pass = PassInformation::Instance();
  if (pass) {
    image = pass->GetImagePreview();
    if (!pass->isLoad) {
      // Both sides take the same row count, so boards from the hand-off are square.
      size.x = static_cast<float>(pass->GetPiecesRow());
      size.y = static_cast<float>(pass->GetPiecesRow());
      isRotatingMode = pass->isRotatingGameMode;
    } else {
      isIncompletedMode = pass->isIncompletedMode;
      auto dm = DataManager::Instance();
      const int slots = dm ? static_cast<int>(dm->saveFile.saveSlotList.size()) : 0;
      // The slot number is checked against the list as it is now, because it is used as an index
      // just below.
      if (pass->slotNumber < 0 || pass->slotNumber >= slots) {
        // The menu read a list this file no longer has (or none): a new board, a new slot.
        engine::Debug::LogWarning("[board.slot-missing] slot " + std::to_string(pass->slotNumber) +
                                  " is not among the " + std::to_string(slots) +
                                  " saved slots; starting a new board");
        size.x = static_cast<float>(pass->GetPiecesRow());
        size.y = static_cast<float>(pass->GetPiecesRow());
        isRotatingMode = pass->isRotatingGameMode;
      } else {
        const SaveSlot& slot = dm->saveFile.saveSlotList[pass->slotNumber];
        // Kept because isLoad becomes true below even when a new game is to be played in an
        // existing slot; ResumingSlot needs both flags to tell the two cases apart.
        handOffSaysNewGame_ = pass->isNewGame;
        if (pass->isNewGame) {
          size.x = static_cast<float>(pass->GetPiecesRow());
          size.y = static_cast<float>(pass->GetPiecesRow());
          isRotatingMode = pass->isRotatingGameMode;
        } else {
          // A resumed board takes its size and rotation mode from the slot, not from the hand-off,
          // since the saved piece list was written for that size.
          size = Vector2(static_cast<float>(slot.rowNumber), static_cast<float>(slot.rowNumber));
          isRotatingMode = slot.isRotating;
        }
        // SaveFile passes this index on, so later saves of this board go to the same slot, for a
        // new game in it too.
        slotIndex = slot.slotIndex;
        isLoad = true;
      }
    }
    contentLink = pass->contentLink;
  }
  // The templates and the line and piece materials come from main, so nothing can be built without
  // it.
  if (!main) return;
  main->GetBasePieces();
  if (!main->GetBase(topLeftPiece)) topLeftPiece = "11";
  if (!image)
    engine::Debug::LogError("[board.no-picture] the board has no picture; pieces are blank");
  // This check just reports; BuildLines and SetPieces test the size again themselves and return
  // without building.
  if (!SizeIsBuildable())
    engine::Debug::LogError("[board.size-invalid] a board of " + std::to_string(int(size.x)) +
                            " x " + std::to_string(int(size.y)) + " is not built (2 to " +
                            std::to_string(kMaxPiecesPerSide) + " per side)");
  CentreBoardMap();
  SetLinesHorizontal();
  SetLinesVertical();
  SetPieces();
  if (PlayerController* tray = GameScene::Tray())
    tray->OnInitMoveInDistance(static_cast<int>(size.x));
}

// True when saved pieces must be put back. A new game started in an existing slot has isLoad set
// as well, but gets a fresh shuffle.
bool PuzzleGenerator::ResumingSlot() const { return isLoad && !handOffSaysNewGame_; }

bool PuzzleGenerator::SizeIsBuildable() const {
  return size.x > 1 && size.y > 1 && size.x <= kMaxPiecesPerSide && size.y <= kMaxPiecesPerSide;
}

// Corners are tested before the edges they belong to, or (1, 1) would come out as "T". On a 5 x 5
// board (5, 1) gives "TR", (5, 3) gives "R" and (3, 3) gives "C".
std::string PuzzleGenerator::GetType(Vector2 pos) const {
  const float X = size.x, Y = size.y;
  if (pos.y == 1 && pos.x == 1) return "TL";
  if (pos.y == 1 && pos.x == X) return "TR";
  if (pos.y == 1) return "T";
  if (pos.y == Y && pos.x == 1) return "BL";
  if (pos.y == Y && pos.x == X) return "BR";
  if (pos.y == Y) return "B";
  if (pos.x == 1) return "L";
  if (pos.x == X) return "R";
  return "C";
}

// Cell (1, 1) lies half the board's local scale along up and along right from the board's
// position. Each further column moves one w against the right axis and each further row one h
// down. The grid of pivots is not centred on the board node, which is why CentreBoardMap measures
// its middle.
Vector3 PuzzleGenerator::PiecePosition(Vector3 pos) const {
  const engine::Transform* t = transform();
  const Vector3 s = t->localScale();
  const float R = GetRatio();
  const float w = s.x / (size.x / R);
  const float h = s.y / (size.y / R);
  const float e = -0.5f * s.x + (pos.x - 1) * w;
  const float f = 0.5f * s.y - (pos.y - 1) * h;
  return t->position() + t->up() * f - t->right() * e;
}

Ref<engine::GameObject> PuzzleGenerator::CreateNewPiece(Vector2 piece, Vector2 pos,
                                                        const std::string& pType) {
  // The template name is row first, then column: piece (x 2, y 3) asks for "32".
  const std::string identifier =
      std::to_string(static_cast<int>(piece.y)) + std::to_string(static_cast<int>(piece.x));
  Ref<engine::GameObject> tpl = main ? main->GetPiece(identifier, pType) : nullptr;
  if (!tpl) return {};
  Ref<engine::GameObject> copy = engine::Instantiate(tpl);
  copy->transform()->SetParent(nullptr, true);
  // A provisional spot, which InitPiece replaces. The half turn about y stays: it brings the
  // picture's left-to-right, which runs along -x in the mesh, round to +x.
  copy->transform()->SetPosition(Vector3(2 * pos.x, -2 * pos.y, 0));
  copy->transform()->SetEulerAngles(Vector3(0, 180, 0));
  // The collider covers the piece's cell (the tabs overlap the neighbours' cells).
  auto collider = copy->AddComponent<engine::BoxCollider2D>();
  collider->size = Vector2(PieceShapeGenerator::kCellSize, PieceShapeGenerator::kCellSize);
  // The piece's pivot lies off the cell's centre, so a collider without this offset would sit
  // beside the cell.
  collider->offset = PieceShapeGenerator::CellCentre();
  copy->AddComponent<PuzzleController>();
  return copy;
}

// Expects a piece from CreateNewPiece, with its rotation already set, and needs main for the
// material. Scale and position are set in world terms, with no parent; SetPieces attaches the
// piece afterwards.
void PuzzleGenerator::InitPiece(const Ref<engine::GameObject>& piece, Vector2 pos) {
  engine::Transform* t = piece->transform();
  const Vector3 s = transform()->localScale();
  const float X = size.x, Y = size.y;
  t->SetParent(nullptr, true);
  // A template is sized for a board of kGrid cells. With kCell at 0.2, a 5-wide board gives a
  // factor of 1 and a 10-wide board 0.5, so more pieces share the same extent.
  t->SetLocalScale(Vector3(s.x * GameConfig::NEW_PUZZLE_DEFAULT_SCALE_INIT * (1.0f / (X * kCell)),
                           s.y * GameConfig::NEW_PUZZLE_DEFAULT_SCALE_INIT * (1.0f / (Y * kCell)),
                           s.z));
  t->SetPosition(PiecePosition(Vector3(pos.x, pos.y, 0)));
  if (auto r = piece->GetComponent<engine::MeshRenderer>()) {
    // Each piece needs a material of its own because the texture offset differs from cell to cell.
    engine::MaterialPtr m = engine::CopyMaterial(main->scatteredPieces);
    m->mainTexture = image;
    const float sx = 1.0f / (X * kCell), sy = 1.0f / (Y * kCell);
    m->mainTextureScale = Vector2(sx, sy);
    // Moves the template's uv cell onto this piece's part of the picture. For a 10 x 10 board the
    // scale is 0.5, so u 0..0.2 becomes 0..0.1 and column 3 adds 0.2, giving 0.2..0.3. Vertically
    // v 0.8..1.0 becomes 0.4..0.5; row 1 adds 0.5 and lands at the top, 0.9..1.0, while row 10
    // subtracts 0.4 and lands at 0..0.1.
    m->mainTextureOffset =
        Vector2((pos.x - 1) * sx * kCell, sy * (-kCell) * ((pos.y - 1) + (kGrid - Y)));
    // Entry 0 belongs to the face submesh; any further entries, such as the rim's, keep the
    // template's material.
    if (r->materials.empty())
      r->materials.push_back(m);
    else
      r->materials[0] = m;
  }
  piece->layer = GameLayers::PuzzleControl.index;
}

void PuzzleGenerator::CentreBoardMap() {
  // The grid lines are drawn about the board map's centre: put it on the centre of this board's
  // cells (a cell's centre lies off its piece's pivot, by the amount that lets a quarter turn
  // keep the piece in place).
  if (!lineBoard || size.x < 1 || size.y < 1) return;
  const float r = CommonUltilities::GetPuzzleRatio(static_cast<int>(size.x));
  // The point that a quarter turn plus a move leaves in place lies at half the sum and half the
  // difference of the move's two parts. Multiplying by r brings it to the piece scale of this
  // board size.
  const Vector3 pivotOffset(
      (GameConfig::TRANSLATE_X_NOT_IN_SCROLL + GameConfig::TRANSLATE_Y_NOT_IN_SCROLL) / 2 * r,
      -(GameConfig::TRANSLATE_Y_NOT_IN_SCROLL - GameConfig::TRANSLATE_X_NOT_IN_SCROLL) / 2 * r, 0);
  Vector3 first = PiecePosition(Vector3(1, 1, 0));
  Vector3 last = PiecePosition(Vector3(size.x, size.y, 0));
  // The midpoint of the first and last pivots is the middle of the pivot grid for any size; the
  // offset then shifts it from pivots to cell centres.
  Vector3 centre = (first + last) * 0.5f + pivotOffset;
  Vector3 p = lineBoard->position();
  lineBoard->SetPosition(Vector3(centre.x, centre.y, p.z));
}

void PuzzleGenerator::SetLinesHorizontal() { BuildLines(true); }

void PuzzleGenerator::SetLinesVertical() { BuildLines(false); }

// The two grid-line objects are twins: a flattened cube over the board under the board map,
// textured with one line per fifth, tiled and offset by the board size and the top-left base.
void PuzzleGenerator::BuildLines(bool horizontal) {
  if (topLeftPiece.size() != 2) return;
  if (!SizeIsBuildable() || !lineBoard || !main) return;
  // The second character is the column and the first the row, the same order as in
  // CreateNewPiece's names.
  const float a = static_cast<float>(topLeftPiece[1] - '0');
  const float b = static_cast<float>(topLeftPiece[0] - '0');
  const float X = size.x, Y = size.y;
  Ref<engine::GameObject>& lines = horizontal ? linesH : linesV;
  // The previous object is destroyed first, so the lines can be rebuilt without leaving a second
  // set on the board.
  if (lines) engine::Destroy(lines);
  lines = engine::CreatePrimitive(engine::PrimitiveType::Cube,
                                  horizontal ? "lines-horizontal" : "lines-vertical");
  lines->transform()->SetParent(lineBoard.get(), false);
  engine::MaterialPtr m =
      engine::CopyMaterial(horizontal ? main->linesHorizontal : main->linesVertical);
  lines->GetComponent<engine::MeshRenderer>()->materials = {m};
  engine::Transform* t = lines->transform();
  if (horizontal) {
    // Y rows have Y - 1 seams between them, so the cube spans (Y - 1) / Y of the height and shows
    // Y - 1 texture cells. For Y = 5 that is 0.8 of the height and four cells.
    t->SetLocalScale(Vector3(-1, (-1 / Y) * (Y - 1), 0.0001f));
    m->mainTextureScale = Vector2(X * -kCell, (Y - 1) * -kCell);
    // The a and b terms shift the texture by whole cells so that the line shapes match the
    // top-left base; for "11" both are zero.
    m->mainTextureOffset = Vector2((a - 1) * kCell - (kGrid - X) * kCell, 0.005f - (b - 1) * kCell);
  } else {
    // The same reckoning turned sideways: X columns have X - 1 seams, so here the width shrinks
    // and the height stays full.
    t->SetLocalScale(Vector3((-1 / X) * (X - 1), -1, 0.0001f));
    m->mainTextureScale = Vector2((X - 1) * -kCell, Y * -kCell);
    m->mainTextureOffset = Vector2((a - 1) * kCell - (kGrid - X + 1) * kCell, 0 - (b - 1) * kCell);
  }
  t->SetRotation(transform()->rotation());
  t->SetLocalPosition(Vector3(0, 0, -1));
  lines->SetActive(true);
  auto group = lines->AddComponent<engine::SortingGroup>();
  group->sortingOrder = 0;
  group->SetSortingLayerName("BoardMap");
}

// Walks the board row by row. Each piece is first set at its home, where rightPos is read, and
// then moved to the next tray slot. Needs main and its templates ready, as Generate arranges.
void PuzzleGenerator::SetPieces() {
  if (topLeftPiece.size() != 2 || !SizeIsBuildable()) return;
  engine::Transform* board = GameScene::BoardNode();
  if (!board || !contentPuzzleScroll || !firstScrollInit) {
    engine::Debug::LogError(
        "[board.scene-incomplete] the board node, the tray or its start "
        "marker is missing; no pieces are built");
    return;
  }
  const int a = topLeftPiece[1] - '0';
  const int b = topLeftPiece[0] - '0';
  const Vector3 start = firstScrollInit->localPosition();
  const int X = static_cast<int>(size.x), Y = static_cast<int>(size.y);
  // Indexed by zero-based column, then row. A cell whose template is missing keeps an empty
  // reference, so readers must test the entry.
  boardMatrix.assign(X, std::vector<Ref<PuzzleController>>(Y));
  float t = start.x;
  int k = 0;
  // The template row and column start at the top-left base and wrap after kGrid. With "34" the
  // columns run 4, 5, 1, 2 and so on, and the rows 3, 4, 5, 1.
  int tr = b;
  for (int py = 1; py <= Y; ++py) {
    int tc = a;
    for (int px = 1; px <= X; ++px) {
      const Vector2 pos(static_cast<float>(px), static_cast<float>(py));
      const std::string type = GetType(pos);
      Ref<engine::GameObject> copy = CreateNewPiece(Vector2(tc, tr), pos, type);
      if (copy) {
        InitPiece(copy, pos);
        pieces.push_back(copy);
        defaultPieces.push_back(copy);
        engine::Transform* node = copy->transform();
        // Attached to the board with its world place kept, so that localPosition gives the home in
        // board coordinates. It must be read before the move to the tray below changes the parent.
        node->SetParent(board, true);
        const Vector3 p = node->localPosition();
        auto pc = copy->GetComponent<PuzzleController>();
        pc->idPositionX = px - 1;
        pc->idPositionY = py - 1;
        pc->currentIndex = k;
        pc->rightPos = Vector3(p.x, p.y, -1);
        node->SetParent(contentPuzzleScroll.get(), true);
        node->SetLocalPosition(Vector3(t, start.y, start.z));
        pc->SetScaleNewDefault();
        pc->targetPos = Vector3(t, start.y, start.z);
        pc->currentIndex = k;
        pc->ResetToTargetPos();
        pc->isInScroll = true;
        // isCorner marks any border piece, not just the four corners: 16 of the 25 on a 5 x 5
        // board.
        if (type != "C") {
          pc->isCorner = true;
          ++totalCorner;
          ++totalCornerNotInPos;
        }
        // Grows together with pieces, one slot for each piece built; RandomListPuzzle indexes it
        // by piece number on that basis.
        puzzlePosition.push_back(node->localPosition());
        // k counts built pieces, so a hole in the board does not upset the index. At the start of
        // a row the link goes back to the row above.
        if (k > 0) pc->connectedNeighbor = pieces[k - 1];
        boardMatrix[px - 1][py - 1] = pc;
        t += board_geometry::kTraySlot;
        ++k;
      } else {
        // A missing variant leaves a hole rather than a broken board; say which one.
        engine::Debug::LogError("[board.template-missing] no template " + std::to_string(tr) +
                                std::to_string(tc) + type);
      }
      tc = tc == kGrid ? 1 : tc + 1;
    }
    tr = tr == kGrid ? 1 : tr + 1;
  }
  // Slot 0 less slot 1, so the sign is opposite to kTraySlot's; width sums therefore take the
  // absolute value. It has to be known before the tray is sized.
  if (pieces.size() >= 2)
    width = pieces[0]->transform()->localPosition().x - pieces[1]->transform()->localPosition().x;
  SizeTrayContent();
  RandomListPuzzle();
  // Comes after the shuffle because restored tray pieces keep the slot the shuffle gave them.
  if (ResumingSlot()) LoadFile(slotIndex);
}

void PuzzleGenerator::SizeTrayContent() { SizeTrayContent(GetContentWidth()); }

void PuzzleGenerator::SizeTrayContent(float w) {
  if (auto* rect = dynamic_cast<engine::RectTransform*>(contentPuzzleScroll.get()))
    rect->SetSizeDelta(Vector2(w, 0));
}

// ---- tray layout ----

void PuzzleGenerator::SetOnePuzzleToNewPos(PuzzleController& pc, int _index) {
  // An index with no slot leaves the piece as it was.
  if (_index < 0 || _index >= static_cast<int>(puzzlePosition.size())) return;
  pc.targetPos = puzzlePosition[_index];
  pc.currentIndex = _index;
  pc.ResetToTargetPos();
  pc.isInScroll = true;
}

void PuzzleGenerator::RescaleContentSize(int _index) {
  SizeTrayContent();
  MoveAllPuzzleToNewPos(_index);
}

// Takes the child order as the truth and gives child k slot k, starting at _index; a negative
// index starts from the first child.
void PuzzleGenerator::MoveAllPuzzleToNewPos(int _index) {
  if (!contentPuzzleScroll) return;
  for (int k = std::max(_index, 0); k < contentPuzzleScroll->childCount(); ++k)
    if (auto pc = contentPuzzleScroll->GetChild(k)->owner()->GetComponent<PuzzleController>())
      SetOnePuzzleToNewPos(*pc, k);
}

// Re-seats the child at _index and the one after it, which is enough when just those two changed
// places. At the last child there is no follower to move.
void PuzzleGenerator::MoveCurrentPuzzleToNext(int _index) {
  engine::Transform* c = contentPuzzleScroll.get();
  if (!c || _index < 0 || _index >= c->childCount()) return;
  if (auto pc = c->GetChild(_index)->owner()->GetComponent<PuzzleController>())
    SetOnePuzzleToNewPos(*pc, _index);
  if (c->childCount() >= 2 && _index + 1 < c->childCount())
    if (auto pc = c->GetChild(_index + 1)->owner()->GetComponent<PuzzleController>())
      SetOnePuzzleToNewPos(*pc, _index + 1);
}

// The mirror of MoveCurrentPuzzleToNext, with the child before; index 0 has none and is refused.
void PuzzleGenerator::MoveCurrentPuzzleToPrevious(int _index) {
  engine::Transform* c = contentPuzzleScroll.get();
  if (!c || _index < 1 || _index >= c->childCount()) return;
  if (auto pc = c->GetChild(_index)->owner()->GetComponent<PuzzleController>())
    SetOnePuzzleToNewPos(*pc, _index);
  if (auto pc = c->GetChild(_index - 1)->owner()->GetComponent<PuzzleController>())
    SetOnePuzzleToNewPos(*pc, _index - 1);
}

// ---- filter and move-in ----

void PuzzleGenerator::ShowButton(const engine::Ref<engine::Image>& image,
                                 const engine::SpritePtr& sprite) {
  // The parameter image hides the board picture of the same name. A missing sprite keeps the
  // button's present look.
  if (!image || !sprite) return;
  image->sprite = sprite;
  image->SetNativeSize();
}

void PuzzleGenerator::ShowCornerPuzzleButton() {
  if (engine::Input::touchCount() != 1) return;
  if (isShowingCorner)
    ShowAllPuzzle();
  else
    ShowCornerPuzzle();
}

// Packs the tray's border pieces into slots 0, 1, 2 and so on, and hides the other pieces that are
// neither home nor merged. Hidden tray pieces stay children of the tray, behind the border pieces.
void PuzzleGenerator::ShowCornerPuzzle() {
  isShowingCorner = true;
  ShowButton(borderPiecesButtonImage, borderPiecesOn);
  int n = 0;
  for (const auto& go : pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (!pc || pc->isMerged) continue;
    if (pc->isCorner) {
      if (pc->isInScroll) {
        go->transform()->SetSiblingIndex(n);
        SetOnePuzzleToNewPos(*pc, n);
        ++n;
      }
    } else if (!pc->isInRightPos) {
      // Read before the piece is hidden; otherwise a loose piece could not be told from one
      // already hidden, which has left the out-of-tray count before.
      const bool onBoard = !pc->isInScroll && go->activeSelf();
      go->SetActive(false);
      if (onBoard) DecreaseOutPuzzle();
    }
  }
  // From here on this is the number of border pieces in the tray, which GetContentWidth uses while
  // the filter is on.
  totalCorner = n;
  SizeTrayContent(std::fabs(width * n));
}

void PuzzleGenerator::ShowAllPuzzle() {
  ShowButton(borderPiecesButtonImage, borderPiecesOff);
  const bool wasShowing = isShowingCorner;
  isShowingCorner = false;
  int n = 0;
  for (const auto& go : pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (!pc || pc->isMerged) continue;
    // Taken before the piece is shown again, since it decides below whether the piece must be
    // counted. With three loose pieces, two of them not border pieces, the filter lowers the count
    // to 1 and this brings it back to 3.
    const bool wasHidden = !go->activeSelf();
    go->SetActive(true);
    if (pc->isInScroll) {
      go->transform()->SetSiblingIndex(n);
      SetOnePuzzleToNewPos(*pc, n);
      ++n;
    } else if (!pc->isCorner && !pc->isInRightPos && wasShowing && wasHidden) {
      IncreaseOutPuzzle();  // it was hidden and uncounted while the filter was on
    }
  }
  // The filter flag is already off here, so the width follows the tray's full child count.
  SizeTrayContent();
}

void PuzzleGenerator::MoveInPuzzle() {
  if (outScrollPuzzle <= 0) return;
  // A piece in the player's hand (another finger pressed the button) stays there: brought into
  // the tray it would go on following the finger, out of its slot.
  PlayerController* tray = GameScene::Tray();
  engine::GameObject* held = tray ? tray->currClickPuzzle.get() : nullptr;
  bool heldStaysOut = false;
  int n = 0;
  for (const auto& go : pieces) {
    auto pc = go->GetComponent<PuzzleController>();
    // Merged pieces and pieces at home stay on the board; the filter below also leaves hidden ones
    // alone.
    if (!pc || pc->isMerged || pc->isInRightPos) continue;
    if (isShowingCorner && !pc->isCorner) continue;
    if (go.get() == held && !pc->isInScroll) {
      heldStaysOut = true;
      continue;
    }
    // A border piece coming back under the filter joins the filtered tray count; one already in
    // the tray is in it.
    if (isShowingCorner && !pc->isInScroll) ++totalCorner;
    go->transform()->SetParent(contentPuzzleScroll.get(), true);
    if (n < static_cast<int>(puzzlePosition.size()))
      go->transform()->SetLocalPosition(puzzlePosition[n]);
    // The tray scale before the slot: a turned piece is turned about its cell at that scale.
    pc->SetScaleNewDefault();
    SetOnePuzzleToNewPos(*pc, n);
    go->transform()->SetSiblingIndex(n);
    ++n;
  }
  SizeTrayContent(std::fabs(width * n));
  // The count is set afresh rather than lowered piece by piece: 1 if the held piece stayed out,
  // otherwise 0.
  outScrollPuzzle = heldStaysOut ? 1 : 0;
  ShowButton(moveInButtonImage, heldStaysOut ? moveInPuzzleOn : moveInPuzzleOff);
}

void PuzzleGenerator::IncreaseOutPuzzle() {
  ++outScrollPuzzle;
  ShowButton(moveInButtonImage, moveInPuzzleOn);
}

void PuzzleGenerator::DecreaseOutPuzzle() {
  // Held at zero, so a surplus call cannot make the count negative and swallow the next increase.
  outScrollPuzzle = std::max(outScrollPuzzle - 1, 0);
  if (outScrollPuzzle <= 0) ShowButton(moveInButtonImage, moveInPuzzleOff);
}

// Once the last border piece is home the filter has nothing left to offer, so the full tray
// returns. The test is for exactly zero, so the count must match the pieces; LoadFile corrects a
// saved one that does not.
void PuzzleGenerator::DecreaseTotalCornerNotInPos() {
  --totalCornerNotInPos;
  if (totalCornerNotInPos == 0) ShowAllPuzzle();
}

// Under the filter the hidden pieces are still children of the tray, so the child count would make
// it too wide. With width -2 and 16 border pieces the result is 32.
float PuzzleGenerator::GetContentWidth() const {
  const int count =
      isShowingCorner ? totalCorner : (contentPuzzleScroll ? contentPuzzleScroll->childCount() : 0);
  return std::fabs(width) * static_cast<float>(count);
}

// Shuffles the pieces over fixed slots: puzzlePosition keeps its order and piece i of the new list
// takes slot i.
void PuzzleGenerator::RandomListPuzzle() {
  CommonUltilities::Shuffle(pieces);
  for (size_t i = 0; i < pieces.size(); ++i) {
    engine::Transform* node = pieces[i]->transform();
    auto pc = pieces[i]->GetComponent<PuzzleController>();
    node->SetLocalPosition(puzzlePosition[i]);
    pc->targetPos = puzzlePosition[i];
    pc->currentIndex = static_cast<int>(i);
    pc->ResetToTargetPos();
    pc->isInScroll = true;
    // Set in rising order, so the pieces already placed keep their index and the child order ends
    // equal to the list order.
    node->SetSiblingIndex(static_cast<int>(i));
    // A resumed board gets its turns from the slot in RestorePiece; random ones here would be
    // added to them.
    if (isRotatingMode && !ResumingSlot()) {
      const int n = engine::Random::Range(0, 4);
      for (int j = 0; j < n; ++j) pc->RotateInScrollOneTime();
      pc->SetTotalRotate();
    }
  }
}
