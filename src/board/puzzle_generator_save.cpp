#include <algorithm>
#include <cmath>

#include "board/common_ultilities.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "data/data_manager.h"
#include "data/save_file_format.h"
#include "data/save_settings.h"
#include "data/save_slot.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/debug.h"

using engine::Vector3;

static_assert(SaveFileFormat::kMaxRows == PuzzleGenerator::kMaxPiecesPerSide,
              "the save file must accept every board the game builds");

namespace {

// Quarter turns of a saved angle: whole degrees over 90, so 89.9 gives none. Any angle is wrapped
// first: a file from elsewhere cannot ask for millions of turns.
int QuarterTurns(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  return std::clamp(static_cast<int>(engine::NormalizeAngle(degrees)) / 90, 0, 3);
}

// Border pieces not at home, counted from the pieces.
template <typename Pieces>
int BorderPiecesAway(const Pieces& pieces) {
  int away = 0;
  for (const auto& go : pieces)
    if (auto pc = go->template GetComponent<PuzzleController>();
        pc && pc->isCorner && !pc->isInRightPos)
      ++away;
  return away;
}

}  // namespace

int PuzzleGenerator::PercentFinish(int placed, int total) {
  return SaveFileFormat::PercentFinish(placed, total);
}

void PuzzleGenerator::SaveFile() {
  auto dm = DataManager::Instance();
  if (!dm) return;
  auto gm = GameManager::Instance();
  engine::Transform* boardNode = GameScene::BoardNode();

  SaveSlot slot;
  slot.rowNumber = static_cast<int>(size.x);
  slot.slotIndex = slotIndex != -1 ? slotIndex : 0;
  // Counted from the pieces: a border piece counts as home as soon as it is sent there, but the
  // counter drops only when its move ends, and the win saves before that.
  slot.totalCornerNotInPos = BorderPiecesAway(defaultPieces);
  slot.totalCorner = totalCorner;
  // The default picture is keyed by a link of its own, so its boards share one slot.
  slot.imageLink = contentLink.empty() ? SaveSettings::DEFAULT_PICTURE_LINK : contentLink;
  slot.percentFinish = gm ? PercentFinish(gm->GetCurrentScore(), gm->GetTotalScore()) : 0;
  slot.isRotating = isRotatingMode;
  slot.puzzleDataList.reserve(defaultPieces.size());
  for (const auto& go : defaultPieces) {
    PuzzleData d;
    auto pc = go->GetComponent<PuzzleController>();
    engine::Transform* t = pc ? pc->node() : go->transform();
    if (pc) {
      d.isInRightSpot = pc->isInRightPos;
      d.isInScroll = pc->isInScroll;
    }
    // Board coordinates for a piece on the board, in a group too (the group node moves with a
    // drag); tray coordinates in the tray.
    engine::Transform* frame = d.isInScroll ? contentPuzzleScroll.get() : boardNode;
    Vector3 p = t->localPosition();
    if (frame && t->parent() != frame) p = frame->InverseTransformPoint(t->position());
    d.currentPosX = p.x;
    d.currentPosY = p.y;
    d.rotateAngle = t->eulerAngles().z;
    slot.puzzleDataList.push_back(d);
  }
  dm->SaveGame(std::move(slot), slotIndex);
}

void PuzzleGenerator::LoadFile(int _slotIndex) {
  auto dm = DataManager::Instance();
  const int slots = dm ? static_cast<int>(dm->saveFile.saveSlotList.size()) : 0;
  engine::Transform* boardNode = GameScene::BoardNode();
  if (_slotIndex < 0 || _slotIndex >= slots || !boardNode) {
    engine::Debug::LogWarning("[board.slot-missing] slot " + std::to_string(_slotIndex) +
                              " cannot be restored; the board starts fresh");
    return;
  }
  // A copy: the win sequence may save (and so change the list) while pieces are restored.
  const SaveSlot slot = dm->saveFile.saveSlotList[_slotIndex];
  totalCorner = slot.totalCorner;
  totalCornerNotInPos = slot.totalCornerNotInPos;

  const size_t restored = std::min(defaultPieces.size(), slot.puzzleDataList.size());
  for (size_t i = 0; i < restored; ++i)
    if (auto pc = defaultPieces[i]->GetComponent<PuzzleController>())
      RestorePiece(*pc, slot.puzzleDataList[i], boardNode);

  if (restored < defaultPieces.size()) {
    // A slot this game did not write: the pieces it does not describe stay in the tray.
    engine::Debug::LogWarning("[board.slot-short] slot " + std::to_string(_slotIndex) +
                              " describes " + std::to_string(restored) + " of " +
                              std::to_string(defaultPieces.size()) +
                              " pieces; the rest stay in the tray");
  }
  // The pieces are the truth: the border count that ends the edge filter follows them.
  if (const int away = BorderPiecesAway(defaultPieces); away != totalCornerNotInPos) {
    engine::Debug::LogWarning("[board.slot-counters-mended] slot " + std::to_string(_slotIndex) +
                              ": totalCornerNotInPos " + std::to_string(totalCornerNotInPos) +
                              " is " + std::to_string(away) + " by its pieces");
    totalCornerNotInPos = away;
  }
  StartRoutine(GroupLoadedPuzzle());
  RescaleContentSize(0);
}

void PuzzleGenerator::RestorePiece(PuzzleController& pc, const PuzzleData& saved,
                                   engine::Transform* boardNode) {
  engine::Transform* t = pc.node();
  const int turns = QuarterTurns(saved.rotateAngle);
  if (saved.isInScroll) {
    // Its tray slot stays the one the shuffle gave it.
    if (isRotatingMode) {
      for (int k = 0; k < turns; ++k) pc.RotateInScrollOneTime();
      pc.SetTotalRotate();
    }
    return;
  }
  t->SetParent(boardNode, true);
  pc.SetScalePuzzle(CommonUltilities::GetPuzzleRatio(static_cast<int>(size.x)));
  pc.isInScroll = false;
  if (saved.isInRightSpot) {
    pc.SetToRightPos();
    if (auto gm = GameManager::Instance()) gm->IncreaseCurrentScore();
    return;
  }
  if (isRotatingMode)
    for (int k = 0; k < turns; ++k) pc.RotateOutScroll();
  t->SetLocalPosition(Vector3(saved.currentPosX, saved.currentPosY, -1));
  IncreaseOutPuzzle();
}

engine::Routine PuzzleGenerator::GroupLoadedPuzzle() {
  // The 2D queries see the restored positions only after a physics step.
  co_await engine::WaitForFixedUpdate();
  for (const auto& go : defaultPieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc && !pc->isInScroll && !pc->isInRightPos) pc->ShootRayBoxCast();
  }
  co_await engine::NextFrame();
}

std::vector<SaveSlot> PuzzleGenerator::GetSaveSlot() const {
  auto dm = DataManager::Instance();
  if (!dm) return {};
  return isIncompletedMode ? dm->inCompletedLink : dm->completedLink;
}
