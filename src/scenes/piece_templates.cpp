/*
 * Fills the jigsaw node with a two-level tree of named templates, one mesh for each pairing of
 * grid cell and variant, all drawn with the same two materials.
 */
#include "scenes/piece_templates.h"

#include "board/board_geometry.h"
#include "board/piece_shape_generator.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

void BuildPieceTemplates(engine::Transform* jigsaw, const engine::MaterialPtr& face,
                         const engine::MaterialPtr& rim) {
  static const char* kVariants[] = {"TL", "T", "TR", "L", "C", "R", "BL", "B", "BR"};
  for (int p = 1; p <= board_geometry::kTemplateGrid; ++p)
    for (int q = 1; q <= board_geometry::kTemplateGrid; ++q) {
      // Two joined numbers stay unambiguous only while the grid has single-digit sides.
      const std::string ident = std::to_string(p) + std::to_string(q);
      auto base = engine::GameObject::Create(ident);
      base->transform()->SetParent(jigsaw, false);
      for (const char* v : kVariants) {
        auto variant = engine::GameObject::Create(ident + v);
        variant->transform()->SetParent(base->transform(), false);
        variant->AddComponent<engine::MeshFilter>()->mesh = PieceShapeGenerator::BuildMesh(p, q, v);
        // The material pointers are shared by all variants, so a change to either material shows
        // on every template.
        variant->AddComponent<engine::MeshRenderer>()->materials = {face, rim};
      }
    }
}
