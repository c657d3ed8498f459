/*
 * Looks up jigsaw piece templates by name: GetBasePieces caches the base transforms under
 * two-digit names, and GetPiece answers from that cache alone, so it finds nothing until the cache
 * is filled.
 */
#include "board/puzzle_main.h"

#include <cctype>

#include "board/board_geometry.h"

void PuzzleMain::GetBasePieces() {
  basePieceTransforms.clear();
  for (int p = 1; p <= board_geometry::kTemplateGrid; ++p)
    for (int q = 1; q <= board_geometry::kTemplateGrid; ++q) {
      std::string ident = std::to_string(p) + std::to_string(q);
      basePieceTransforms[ident] = GetBase(ident);
    }
}

engine::Ref<engine::Transform> PuzzleMain::GetBase(const std::string& ident) const {
  if (!jigsaw) return {};
  return engine::RefTo(jigsaw->Find(ident));
}

engine::Ref<engine::GameObject> PuzzleMain::GetPiece(const std::string& ident,
                                                     const std::string& piece) const {
  auto it = basePieceTransforms.find(ident);
  if (it == basePieceTransforms.end() || !it->second) return {};
  std::string upper = piece;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The child's name joins both parts: ident "23" with piece "a" looks for "23A".
  engine::Transform* child = it->second->Find(ident + upper);
  return child ? child->gameObject() : engine::Ref<engine::GameObject>();
}
