/*
 * Builds the board in two passes over the same grid. GeometryPass copies the prefab for each cell,
 * places it and writes its picture window; ConnectorPass then picks knobs and sockets and stores
 * them as vertex colours in those meshes. The passes share pieceMeshArray, so the second runs only
 * after the first has succeeded.
 */
#include "board/piece_generator.h"

#include "board/generated_piece_shader.h"
#include "platform/core/debug.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

using engine::Vector2;
using engine::Vector3;

// With ten rows, j = 0 lies at x = -4.525 and j = 9 at 4.475, so the board's middle is at -0.025.
engine::Vector3 PieceGenerator::CellPosition(int j, int i, int rows, int cols) {
  // Each index is centred over its own extent, so a board of any shape keeps the picture square
  // to its cells (a square board is the same whichever extent is read).
  return {0.475f - 0.5f * static_cast<float>(rows) + static_cast<float>(j),
          0.475f - 0.5f * static_cast<float>(cols) + static_cast<float>(i), 0.0f};
}

engine::Ref<engine::GameObject> PieceGenerator::CreatePiecePrefab(engine::Transform* parent,
                                                                  engine::MaterialPtr material) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = {{-1.5f, -1.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, -1.5f, 0}, {-1.5f, 1.5f, 0}};
  mesh->uv = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  // Both triangles share the diagonal 0-1 and run clockwise with x right and y up; keep the two
  // windings alike.
  mesh->submeshes = {{0, 1, 2, 1, 0, 3}};
  auto go = engine::GameObject::Create("PiecePrefab");
  if (parent) go->transform()->SetParent(parent, false);
  go->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
  go->AddComponent<engine::MeshRenderer>()->materials = {std::move(material)};
  return go;
}

void PieceGenerator::Start() {
  const int rows = rowCount, cols = colCount;
  // Negative counts become 0 here, since assign would read them as huge sizes.
  const int r = std::max(rows, 0), c = std::max(cols, 0);
  pieceMeshArray.assign(r, std::vector<engine::MeshPtr>(c));
  topConnector.assign(r, std::vector<bool>(c, false));
  rightConnector.assign(r, std::vector<bool>(c, false));
  pieceArray.assign(r, std::vector<engine::Ref<engine::GameObject>>(c));
  if (r == 0 || c == 0) return;
  if (!GeometryPass(rows, cols)) return;
  ConnectorPass(rows, cols);
}

bool PieceGenerator::GeometryPass(int rows, int cols) {
  auto filterOf = [](const engine::Ref<engine::GameObject>& go) {
    return go ? go->GetComponent<engine::MeshFilter>() : engine::Ref<engine::MeshFilter>();
  };
  auto prefabFilter = filterOf(piecePrefab);
  // GeometryPass writes window entries 0 to 3, hence the minimum of four.
  if (!prefabFilter || !prefabFilter->mesh || prefabFilter->mesh->uv.size() < 4) {
    engine::Debug::LogError(
        "[board.piece-prefab] the piece prefab needs a mesh with four texture coordinates; no "
        "pieces made");
    return false;
  }
  const float R = static_cast<float>(rows), C = static_cast<float>(cols);
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      auto copy = engine::Instantiate(piecePrefab);
      copy->transform()->SetParent(nullptr, false);
      copy->transform()->SetPosition(CellPosition(j, i, rows, cols));
      copy->transform()->SetLocalScale({1, 1, 1});
      engine::MeshPtr mesh = filterOf(copy)->ownMesh();
      pieceMeshArray[j][i] = mesh;
      pieceArray[j][i] = copy;

      std::vector<glm::vec2> window = mesh->uv;
      // The prefab's 0..1 coordinates are kept for uv2 before the window replaces them in uv; the
      // shader finds the outline from them.
      std::vector<glm::vec2> quad = mesh->uv;
      const float fj = static_cast<float>(j), fi = static_cast<float>(i);
      // On a ten by ten board, cell j = 0 gets u from -0.1 to 0.2, with its own cell at 0..0.1.
      // The part below 0 lies beyond the flat border side, where the outline cuts it off.
      window[0] = Vector2((fj - 1) / R, (fi - 1) / C);  // bottom-left
      window[1] = Vector2((fj + 2) / R, (fi + 2) / C);  // top-right
      window[2] = Vector2((fj + 2) / R, (fi - 1) / C);  // bottom-right
      window[3] = Vector2((fj - 1) / R, (fi + 2) / C);  // top-left
      mesh->uv = std::move(window);
      mesh->uv2 = std::move(quad);
      ++mesh->version;
    }
  return true;
}

void PieceGenerator::ConnectorPass(int rows, int cols) {
  using S = GeneratedPieceShader;
  const float knob = static_cast<float>(S::kKnob), socket = static_cast<float>(S::kSocket),
              flat = static_cast<float>(S::kFlat);
  // Both indices must rise: a cell reads the choices of its neighbours at r - 1 and c - 1, which
  // have to be made already.
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      glm::vec4 sides;
      // A false connector means the neighbour drew a socket, so this side takes the knob; flat
      // sides occur only on the border.
      sides.r = r == 0 ? flat : rightConnector[r - 1][c] ? socket : knob;
      if (r == rows - 1) {
        sides.g = flat;
      } else if (engine::Random::Range(0, 2) == 0) {
        rightConnector[r][c] = true;
        sides.g = knob;
      } else {
        sides.g = socket;
      }
      if (c == cols - 1) {
        sides.b = flat;
      } else if (engine::Random::Range(0, 2) == 0) {
        topConnector[r][c] = true;
        sides.b = knob;
      } else {
        sides.b = socket;
      }
      sides.a = c == 0 ? flat : topConnector[r][c - 1] ? socket : knob;
      engine::Mesh& mesh = *pieceMeshArray[r][c];
      // Every vertex gets the same codes because the shader reads them without blending. They are
      // plain 0, 1 and 2, so the colours must not be clamped to 1, or flat would turn into socket.
      mesh.colors.assign(mesh.vertices.size(), sides);
      ++mesh.version;
    }
}
