/*
 * Builds a scene that shows an n by n set of generated pieces, either assembled or spread apart.
 * SetUpMeshDemo stores the settings and has to run before BuildMeshDemo, which reads them to size
 * the camera and to configure a PieceGenerator and a MeshDemoLayout on one object. The generator
 * makes the pieces from the prefab, and the layout then moves them once.
 */
#include <algorithm>

#include "board/generated_piece_shader.h"
#include "board/piece_generator.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "scenes/palette.h"
#include "scenes/scene_setup.h"

namespace {

// Holds the choice between the two calls; BuildMeshDemo takes no arguments and sees whatever was
// stored last.
MeshDemoSettings g_settings;

// Moves the generated pieces apart about the board's centre once they are made, before the
// first frame is drawn.
class MeshDemoLayout : public engine::Component {
 public:
  // Has to have filled its pieceArray by this component's first Update, as there is no second try.
  engine::Ref<PieceGenerator> generator;
  float spread = 1;

  void Update() override {
    // Switched off before the early return, so the work happens once at most. A second pass would
    // multiply the distances by spread again.
    SetEnabled(false);
    if (!generator || spread == 1) return;
    const int rows = generator->rowCount, cols = generator->colCount;
    const engine::Vector3 first = PieceGenerator::CellPosition(0, 0, rows, cols);
    const engine::Vector3 last = PieceGenerator::CellPosition(rows - 1, cols - 1, rows, cols);
    // The midpoint of two opposite corner cells is the board's centre for odd and even counts
    // alike.
    const engine::Vector3 centre = 0.5f * (first + last);
    // Each piece keeps its direction from the centre and only its distance is scaled: with a
    // spread of 1.5, a piece 2 units away ends up 3 units away. Empty cells are skipped.
    for (const auto& column : generator->pieceArray)
      for (const auto& piece : column)
        if (piece)
          piece->transform()->SetPosition(centre +
                                          spread * (piece->transform()->position() - centre));
  }
};

}  // namespace

void SetUpMeshDemo(const MeshDemoSettings& settings) { g_settings = settings; }

void BuildMeshDemo() {
  // The board is square, so this one number serves as rows and columns; a setting of 0 gives a
  // single piece and 50 gives 20.
  const int n = std::clamp(g_settings.rows, 1, 20);
  const float spread = g_settings.assembled ? 1.0f : kMeshDemoSpread;

  auto camGo = engine::GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 0, -10});
  auto cam = camGo->AddComponent<engine::Camera>();
  cam->backgroundColor = palette::kBackdrop;
  // The whole grid fits across a portrait screen, with a quarter of a cell to spare.
  cam->orthographicSize = 0.5f * (n * spread + GeneratedPieceShader::kReach * 2) + 0.25f;
  cam->fitWidthBelowAspect = 1;

  auto templates = engine::GameObject::Create("Templates");
  templates->SetActive(false);  // the prefab is copied, never drawn
  auto material = std::make_shared<engine::Material>();
  material->shader = GeneratedPieceShader::kName;
  material->mainTexture = LoadDefaultPicture();
  material->name = "generated-pieces";
  auto prefab = PieceGenerator::CreatePiecePrefab(templates->transform(), material);

  auto genGo = engine::GameObject::Create("PieceGenerator");
  auto generator = genGo->AddComponent<PieceGenerator>();
  generator->piecePrefab = prefab;
  generator->rowCount = n;
  generator->colCount = n;
  auto layout = genGo->AddComponent<MeshDemoLayout>();
  layout->generator = generator;
  // The same spread went into the camera's size above, so the two must stay equal for the moved
  // pieces to fit the view.
  layout->spread = spread;
}
