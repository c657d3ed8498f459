#pragma once

// The board's numbers, each written once: the board builder, the piece meshes, the scene layout
// and the tests take them from here (docs/scene-geometry.md shows how they fit together). The
// piece scales are GameConfig's (NEW_PUZZLE_DEFAULT_SCALE_INIT, NEW_PUZZLE_SCALE_IN_SCROLL, ...).
namespace board_geometry {

// The board's reference extent (PuzzleGenerator::GetRatio): a board is this many world units
// wide at builder scale 1, whatever its size; a template cell is this over 255 mesh units.
constexpr float kBoardExtent = 4.454149f;
// World scale of the board node and of the board builder's node: the board is 90 % of the
// reference width, so the screen's 5 % side margins, where a held piece stops following the
// finger sideways, lie outside it.
constexpr float kBoardScale = 0.9f;
// Canvas units from one tray slot to the next (the tray's `width` is minus this).
constexpr float kTraySlot = 200.0f;
// The piece templates are the cells of a 5 x 5 jigsaw, and both the pieces' picture windows and
// the grid-line textures are addressed in fifths of the texture, one per template cell.
constexpr int kTemplateGrid = 5;
constexpr float kTemplateCell = 0.2f;
static_assert(kTemplateCell * kTemplateGrid == 1.0f);

}  // namespace board_geometry
