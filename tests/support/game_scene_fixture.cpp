#include "support/game_scene_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/random.h"
#include "platform/physics/physics_2d.h"
#include "platform/ui/event_system.h"
#include "scenes/scene_setup.h"

void GameSceneTest::SetUp() {
  engine::Application::assetsPath = PUZZLE_ASSETS_DIR;
  dataDir_ = (std::filesystem::temp_directory_path() /
              ("puzzle-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
  std::filesystem::create_directories(dataDir_);
  engine::Application::persistentDataPath = dataDir_;
  engine_ = std::make_unique<engine::Engine>();
  engine_->SetScreenSize(1080, 2400);
  engine::Random::Seed(1);
  engine::Physics2D::Install(*engine_);
  engine::EventSystem::Install(*engine_);
  RegisterScenes();
}

void GameSceneTest::TearDown() {
  engine_.reset();
  std::error_code ec;
  if (!std::getenv("PUZZLE_KEEP_TEST_DATA")) std::filesystem::remove_all(dataDir_, ec);
}

void GameSceneTest::StartGame(int rows, bool rotate, const std::string& topLeft) {
  if (rows > 0) {
    auto go = engine::GameObject::Create("PassInformation");
    auto pass = go->AddComponent<PassInformation>();
    pass->rowNumber = rows;
    pass->isRotatingGameMode = rotate;
    pass->gameplayImage = LoadDefaultPicture();
    pass->slotNumber = -1;
  }
  engine_->LoadSceneNow("Gameplay");
  if (!topLeft.empty()) board().topLeftPiece = topLeft;
  RunFrames(1);
}

void GameSceneTest::RunFrames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(kDt, kDt);
}

PuzzleGenerator& GameSceneTest::board() {
  for (const auto& go : engine_->objects())
    if (auto g = go->GetComponent<PuzzleGenerator>()) return *g;
  ADD_FAILURE() << "no board in the scene";
  static PuzzleGenerator none;
  return none;
}

engine::Ref<PuzzleController> GameSceneTest::Piece(int column, int row) {
  return board().boardMatrix.at(column).at(row);
}
