#pragma once

// One piece of a saved board, as the board wrote it (creation order gives the home cell).
struct PuzzleData {
  bool isInRightSpot = false;
  bool isInScroll = false;
  // Local position at save time: board coordinates on the board, tray coordinates in the tray.
  float currentPosX = 0;
  float currentPosY = 0;
  // Turn about the viewing axis in degrees, as the engine reports it ([0, 360)).
  float rotateAngle = 0;

  bool operator==(const PuzzleData&) const = default;
};
