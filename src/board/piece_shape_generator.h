#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "platform/render/mesh.h"

// Template meshes for the 25 base jigsaw shapes ("11".."55") in their 9 border variants.
// The 25 shapes form a toroidal 5 x 5 jigsaw, so any 5-periodic tiling of a larger board fits,
// whichever base sits at the top-left.
//
// Mesh frame: z = 0; the picture's left-to-right runs along -x and its top along +y (pieces are
// shown turned 180 degrees). uv is linear in position: the cell spans u 0..0.2, v 0.8..1.0.
class PieceShapeGenerator {
 public:
  static constexpr float kCellSize = board_geometry::kBoardExtent / 255.0f;
  // Width of the light rim (submesh 1), as a fraction of the cell.
  static constexpr double kRimWidth = 0.025;

  // The cell centre in mesh units; the pivot sits off-centre so that a quarter turn on the board
  // (a turn plus a fixed move in world units) keeps the piece in place at
  // board_geometry::kBoardScale.
  static glm::vec2 CellCentre();

  // Closed outline in mesh units, no repeated last point. It starts at the picture's top-left
  // cell corner and runs top, right, bottom, left side; all four cell corners are vertices.
  // baseRow, baseCol in 1..5; variant one of TL,T,TR,L,C,R,BL,B,BR. Throws
  // std::invalid_argument otherwise.
  static std::vector<glm::vec2> Outline(int baseRow, int baseCol, const std::string& variant);

  // Submesh 0 is the face, submesh 1 the rim. Meshes are cached: the same key returns the same
  // shared mesh, so callers must treat it as read-only and copy it before editing.
  static engine::MeshPtr BuildMesh(int baseRow, int baseCol, const std::string& variant);

  // Maps a mesh-space position to its texture coordinate.
  static glm::vec2 UvAt(glm::vec2 position);
};
