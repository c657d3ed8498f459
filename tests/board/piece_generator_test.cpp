/*
 * Builds real boards through PieceGenerator and checks the meshes and objects it leaves behind.
 * Grid seeds the random source, makes an inactive prefab, sets the generator's fields and runs one
 * engine frame, which is when the pieces get built; the tests then read pieceMeshArray, pieceArray
 * and the connector arrays. The side types of a piece travel in the vertex colours and its picture
 * window in the uv, so both are compared with values worked out from the cell indices. The last
 * test breaks the prefab beforehand and expects a logged refusal instead of pieces.
 */
#include "board/piece_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "board/generated_piece_shader.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_filter.h"
#include "support/log_capture.h"

namespace {

using S = GeneratedPieceShader;

// A started generator with its engine. The engine is the first member, so it is constructed before
// the objects that need it and destroyed after the references to them.
struct Grid {
  engine::Engine engine;
  engine::Ref<engine::GameObject> prefab;
  engine::Ref<PieceGenerator> generator;

  Grid(int rows, int cols, unsigned seed = 1) {
    engine::Random::Seed(seed);
    auto templates = engine::GameObject::Create("Templates");
    // The prefab's parent is inactive, so the prefab itself stays out of the running scene while
    // its copies, which have no parent, are active.
    templates->SetActive(false);
    prefab = PieceGenerator::CreatePiecePrefab(templates->transform(), nullptr);
    generator = engine::GameObject::Create("Generator")->AddComponent<PieceGenerator>();
    generator->piecePrefab = prefab;
    generator->rowCount = rows;
    generator->colCount = cols;
    // The fields must be set before this frame, because the generator reads them when it starts.
    engine.Frame(1.0 / 60, 1.0 / 60);  // starts it
  }
  const engine::Mesh& mesh(int j, int i) const { return *generator->pieceMeshArray[j][i]; }
  // One vertex is enough, since the first test checks that the four colours agree. The first index
  // j runs along x and i along y, so r, g, b and a are the sides towards j - 1, j + 1, i + 1 and i
  // - 1.
  glm::vec4 sides(int j, int i) const { return mesh(j, i).colors[0]; }
};

TEST(PieceGenerator, EveryInnerEdgeJoinsAKnobToASocketAndTheBorderIsFlat) {
  for (auto [rows, cols] : {std::pair{1, 1}, {2, 2}, {10, 10}, {3, 5}, {20, 20}}) {
    SCOPED_TRACE(testing::Message() << rows << " x " << cols);
    Grid g(rows, cols);
    ASSERT_EQ(g.generator->pieceMeshArray.size(), static_cast<size_t>(rows));
    int knobs = 0, inner = 0;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        const engine::Mesh& m = g.mesh(j, i);
        ASSERT_EQ(m.colors.size(), 4u);
        for (const glm::vec4& c : m.colors) EXPECT_EQ(c, m.colors[0]) << "one colour a piece";
        const glm::vec4 s = g.sides(j, i);
        EXPECT_EQ(s.r == S::kFlat, j == 0);
        EXPECT_EQ(s.g == S::kFlat, j == rows - 1);
        EXPECT_EQ(s.b == S::kFlat, i == cols - 1);
        EXPECT_EQ(s.a == S::kFlat, i == 0);
        if (j + 1 < rows) {
          // A knob and its socket add up to 1, so the two pieces must have taken their sides from
          // the same draw.
          EXPECT_EQ(s.g + g.sides(j + 1, i).r, 1.0f);
          EXPECT_EQ(g.generator->rightConnector[j][i], s.g == S::kKnob);
          knobs += s.g == S::kKnob;
          ++inner;
        }
        if (i + 1 < cols) {
          EXPECT_EQ(s.b + g.sides(j, i + 1).a, 1.0f);
          EXPECT_EQ(g.generator->topConnector[j][i], s.b == S::kKnob);
          knobs += s.b == S::kKnob;
          ++inner;
        }
      }
    // Small boards have too few edges for a meaningful share. A 10 x 10 board has 90 + 90 = 180
    // inner edges, so its knobs must number from 46 to 134.
    if (inner >= 100) {  // the draw is a coin toss per edge
      EXPECT_GT(knobs, inner / 4);
      EXPECT_LT(knobs, inner * 3 / 4);
    }
  }
}

TEST(PieceGenerator, EachPieceOwnsItsMeshAndShowsTheThreeCellsAroundItsOwn) {
  // Not square, so that an extent read for the other index would show.
  const int rows = 4, cols = 6;
  Grid g(rows, cols);
  const auto prefabMesh = g.prefab->GetComponent<engine::MeshFilter>()->mesh;
  // Copied by value, so that a later change to the prefab's own mesh would show in the comparison
  // at the end.
  const std::vector<glm::vec2> prefabUv = prefabMesh->uv;
  std::set<const engine::Mesh*> meshes;
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      SCOPED_TRACE(testing::Message() << "cell " << j << ", " << i);
      auto piece = g.generator->pieceArray[j][i];
      ASSERT_TRUE(piece);
      EXPECT_EQ(piece->transform()->parent(), nullptr);
      EXPECT_TRUE(piece->activeInHierarchy());
      EXPECT_EQ(piece->transform()->localScale(), engine::Vector3(1));
      const engine::Vector3 at = piece->transform()->position();
      // Cells are one unit apart. With 4 rows, j = 0 lies at 0.475 - 2 = -1.525 and j = 3 at
      // 1.475.
      EXPECT_FLOAT_EQ(at.x, 0.475f - 0.5f * rows + j);
      EXPECT_FLOAT_EQ(at.y, 0.475f - 0.5f * cols + i);
      const engine::Mesh& m = g.mesh(j, i);
      EXPECT_EQ(piece->GetComponent<engine::MeshFilter>()->mesh.get(), &m);
      EXPECT_TRUE(meshes.insert(&m).second) << "a mesh of its own";
      EXPECT_EQ(m.uv2, prefabUv) << "the quad's own coordinates";
      // Window corners in the vertex order bottom-left, top-right, bottom-right, top-left.
      const float l = (j - 1.0f) / rows, r = (j + 2.0f) / rows;
      // The window is three cells wide and may leave the 0..1 range at the border: with 4 rows, j
      // = 0 gives l = -0.25 and r = 0.5.
      const float b = (i - 1.0f) / cols, t = (i + 2.0f) / cols;
      const glm::vec2 want[] = {{l, b}, {r, t}, {r, b}, {l, t}};
      for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(m.uv[v].x, want[v].x) << v;
        EXPECT_FLOAT_EQ(m.uv[v].y, want[v].y) << v;
      }
    }
  EXPECT_EQ(prefabMesh->uv, prefabUv) << "the prefab's mesh is left alone";
  EXPECT_TRUE(prefabMesh->colors.empty());
}

TEST(PieceGenerator, APrefabWithoutFourTextureCoordinatesMakesNoPieces) {
  engine::LogCapture log;
  engine::Engine engine;
  auto prefab = PieceGenerator::CreatePiecePrefab(nullptr, nullptr);
  prefab->SetActive(false);
  // Three coordinates for a quad of four vertices is the condition that the generator has to
  // refuse.
  prefab->GetComponent<engine::MeshFilter>()->mesh->uv.resize(3);
  auto generator = engine::GameObject::Create("Generator")->AddComponent<PieceGenerator>();
  generator->piecePrefab = prefab;
  generator->rowCount = generator->colCount = 3;
  engine.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(log.Count("[board.piece-prefab]"), 1);
  // The outer array is still sized to the row count, so indexing it below is valid although its
  // entries are empty.
  EXPECT_EQ(generator->pieceMeshArray.size(), 3u);
  EXPECT_FALSE(generator->pieceArray[0][0]);
  // The two objects are the prefab and the generator.
  EXPECT_EQ(engine.objects().size(), 2u) << "no copies";
}

}  // namespace
