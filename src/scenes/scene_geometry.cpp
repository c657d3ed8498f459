#include "scenes/scene_geometry.h"

#include "board/game_config.h"
#include "board/piece_shape_generator.h"

namespace scene_geometry {

engine::Vector3 GeneratorPosition() {
  // Cell (px, py) centre = P + (-s/2 + (px - 1 + cx) w, s/2 - (py - 1 + cy) h) with the cell
  // centre offsets cx, cy in cells and s the node's scale. Averaged over the board the centre
  // is P + (-s/2 + E/2 - w/2 + cx w, s/2 - E/2 + h/2 - cy h); w is taken at 10 per side, which
  // leaves other sizes within 0.03 world units of kBoardCentre.
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  const float cell = PieceShapeGenerator::kCellSize;
  const float cx = -c.x / cell, cy = -c.y / cell;  // mesh x runs against the picture's x
  const float s = kBoardScale, extent = kBoardExtent * s;
  const float w = extent / 10.0f;
  const float dx = -0.5f * s + extent / 2 - w / 2 + cx * w;
  const float dy = 0.5f * s - extent / 2 + w / 2 - cy * w;
  return engine::Vector3(kBoardCentre.x - dx, kBoardCentre.y - dy, 0.0f);
}

engine::Vector3 FirstSlotPosition() {
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  // Under the 180 degree turn mesh x points along -x of the tray.
  const float scale = GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL;  // a piece's scale in the tray
  const float offX = -c.x * scale, offY = c.y * scale;
  return engine::Vector3(kTraySlot / 2 - offX, -offY, -1.0f);
}

}  // namespace scene_geometry
