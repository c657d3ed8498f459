#pragma once

#include <string>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"

// Owner of the master set of piece templates (25 base shapes of a 5 x 5 jigsaw, nine variants
// each) and of the board's materials.
class PuzzleMain : public engine::Component {
 public:
  engine::Ref<engine::Transform> jigsaw;  // children: base templates "11" .. "55"
  engine::MaterialPtr linesHorizontal;
  engine::MaterialPtr linesVertical;
  engine::MaterialPtr scatteredPieces;
  std::unordered_map<std::string, engine::Ref<engine::Transform>> basePieceTransforms;

  // Fills the table for "11" .. "55"; missing bases are stored as empty entries. Calling it again
  // rebuilds the table.
  void GetBasePieces();
  engine::Ref<engine::Transform> GetBase(const std::string& ident) const;
  // The variant `ident` + upper-cased `piece` under its own base, or none.
  engine::Ref<engine::GameObject> GetPiece(const std::string& ident, const std::string& piece) const;
};
