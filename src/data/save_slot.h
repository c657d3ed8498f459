#pragma once

#include <string>
#include <vector>

#include "data/puzzle_data.h"

// One saved board: a plain value; copies never touch the save file.
struct SaveSlot {
  int rowNumber = 0;  // pieces per side of the square board
  // The slot's position in the save file's list; the data manager keeps the two equal.
  int slotIndex = 0;
  int totalCornerNotInPos = 0;
  int totalCorner = 0;
  std::string imageLink;  // the picture's link as handed over; identifies the slot
  int percentFinish = 0;  // 0 to 100; 100 only when every piece is home
  bool isRotating = false;
  std::vector<PuzzleData> puzzleDataList;  // the board's creation order

  bool operator==(const SaveSlot&) const = default;
};
