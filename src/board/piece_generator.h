#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

// Makes a grid of jigsaw pieces from one quad, beside the template copies of the game scene:
// each piece is a copy of `piecePrefab` whose mesh tells GeneratedPieceShader which picture
// window it shows (first uv: three cells by three around its own) and, in its vertex colour,
// which shape each side takes. Runs once, when its object starts, on the fields as they are then.
//
// Cells: the first index j runs along world x over `rowCount` cells, the second index i along
// world y over `colCount`; one cell is one world unit, so the prefab quad is three units a side.
class PieceGenerator : public engine::Component {
 public:
  // Four vertices in the order bottom-left, top-right, bottom-right, top-left, with four
  // texture coordinates (0..1 over the quad). Copies are made without a parent, so keep the
  // prefab active under an inactive node (as the game keeps its templates).
  engine::Ref<engine::GameObject> piecePrefab;
  int colCount = 10;
  int rowCount = 10;
  // [rowCount][colCount]: each piece's own mesh instance.
  std::vector<std::vector<engine::MeshPtr>> pieceMeshArray;
  // [rowCount][colCount]: the side toward the next cell along the second index (up) got the
  // knob, so that neighbour's side toward this one is a socket.
  std::vector<std::vector<bool>> topConnector;
  // [rowCount][colCount]: the same for the side toward the next cell along the first index.
  std::vector<std::vector<bool>> rightConnector;
  // The pieces made, [rowCount][colCount] like the meshes.
  std::vector<std::vector<engine::Ref<engine::GameObject>>> pieceArray;

  // A prefab without a mesh, or with fewer than four texture coordinates, stops the start with
  // one console line ([board.piece-prefab]) and no pieces past the ones made.
  void Start() override;

  // World position of cell (j, i) on a board of that many cells.
  static engine::Vector3 CellPosition(int j, int i, int rows, int cols);
  // A prefab as the generator wants it, under `parent`: a quad three units a side in the vertex
  // order above, drawn with `material`.
  static engine::Ref<engine::GameObject> CreatePiecePrefab(engine::Transform* parent,
                                                           engine::MaterialPtr material);

 private:
  bool GeometryPass(int rows, int cols);
  void ConnectorPass(int rows, int cols);
};
