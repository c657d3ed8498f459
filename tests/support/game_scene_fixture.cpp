/*
 * Boots the app's engine for each test and drives the gameplay scene with injected touches, moving
 * game time on only through RunFrames. SetUp aims the process-wide paths at the test's folder and
 * boots; StartGame then builds a board, and the piece, tray and coordinate helpers need that board
 * to exist. Gestures are planned as a queue of steps and fed one per frame, so the game sees
 * press, move and release in separate frames.
 */
#include "support/game_scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "game/game_manager.h"
#include "game/game_scene.h"
#include "platform/core/debug.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/services/remote_config_client.h"
#include "platform/ui/event_system.h"
#include "puzzle/input_script.h"
#include "scenes/scene_setup.h"
#include "services/fire_base_manager.h"

void GameSceneTest::SetUp() {
  engine::Application::assetsPath = PUZZLE_ASSETS_DIR;
  engine::Application::persistentDataPath = dataDir_;
  // Downloaded pictures go with the test's data, not into the folder the tests run from.
  engine::Application::cachePath = dataDir_ + "/cache";
  StartEngine(1);
}

void GameSceneTest::StartEngine(unsigned seed) {
  // Destroys the old engine before the new one is built; assigning alone would have both alive for
  // a moment.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>();
  engine_->SetScreenSize(1080, 2400);
  // Seeded before the boot, so random choices made from there on repeat from run to run.
  engine::Random::Seed(seed);
  BootGame(*engine_, AppManagers::Create, ads_);
}

void GameSceneTest::TearDown() {
  // The engine goes first, so nothing it does while closing can change the process-wide values
  // after they are put back.
  engine_.reset();
  // The music manager switched the debug log off; the tuning values are process-wide: the next
  // test starts from the defaults.
  engine::Debug::SetLogEnabled(true);
  engine::Application::targetFrameRate = -1;
  engine::Application::cachePath.clear();
  engine::RemoteConfigClient::DefaultInstance().Reset();
  FireBaseManager::SetRemoteConfigUrl("");
}

void GameSceneTest::StartGame(int rows, bool rotate, const std::string& topLeft) {
  if (rows > 0) HandOffDefaultBoard(rows, rotate);
  engine_->LoadSceneNow("Gameplay");
  // Has to come between the load and the first frame, because that frame builds the board.
  if (!topLeft.empty()) board().topLeftPiece = topLeft;
  RunFrames(1);
}

void GameSceneTest::RunFrames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(kDt, kDt);
}

PuzzleGenerator& GameSceneTest::board() {
  if (PuzzleGenerator* g = GameScene::Board()) return *g;
  ADD_FAILURE() << "no board in the scene";
  // The return type needs some object. The failure is already recorded, and this empty board lets
  // the caller carry on.
  static PuzzleGenerator none;
  return none;
}

// Pieces already home are skipped, so none is counted twice: on a fresh board of 36 with two kept,
// the score rises by 34.
void GameSceneTest::AllHomeBut(std::initializer_list<const PuzzleController*> keep) {
  auto gm = GameManager::Instance();
  for (const auto& go : board().defaultPieces) {
    auto pc = go->GetComponent<PuzzleController>();
    if (pc->isInRightPos || std::find(keep.begin(), keep.end(), pc.get()) != keep.end()) continue;
    pc->transform()->SetParent(GameScene::BoardNode(), true);
    pc->SetScalePuzzle(R());
    pc->transform()->SetLocalEulerAngles({0, 180, 0});
    pc->isInScroll = false;
    pc->SetToRightPos();
    if (gm) gm->IncreaseCurrentScore();
  }
  board().RescaleContentSize(0);
  RunFrames(2);
}

// Column first, then row; `at` throws for a cell outside the board.
engine::Ref<PuzzleController> GameSceneTest::Piece(int column, int row) {
  return board().boardMatrix.at(column).at(row);
}

void GameSceneTest::Play(std::deque<GesturePlanner::Step> steps, int settle) {
  while (!steps.empty()) {
    GesturePlanner::Apply(*engine_, steps.front());
    steps.pop_front();
    RunFrames(1);
  }
  RunFrames(settle);
}

void GameSceneTest::DragTo(PuzzleController& piece, engine::Vector3 targetPivot) {
  std::deque<GesturePlanner::Step> steps;
  // ASSERT leaves only this function: no touch is sent, and the calling test goes on.
  ASSERT_TRUE(GesturePlanner::PlanMove(piece, targetPivot, steps)) << "no finger path";
  Play(std::move(steps));
}

void GameSceneTest::Tap(PuzzleController& piece) {
  std::deque<GesturePlanner::Step> steps;
  GesturePlanner::PlanTap(piece, steps);
  Play(std::move(steps));
}

::testing::AssertionResult GameSceneTest::TapUi(const std::string& name, int finger) {
  // Where a script's tap lands: the node of that name a press reaches, if one does.
  engine::Vector2 at;
  if (!TapPoint(name, at))
    return ::testing::AssertionFailure() << "no UI node named " << name << " on the screen";
  engine_->input().PointerDown(finger, at);
  RunFrames(1);
  engine_->input().PointerUp(finger);
  RunFrames(1);
  return ::testing::AssertionSuccess();
}

engine::Vector3 GameSceneTest::ViewportToWorld(float vx, float vy) {
  engine::Vector3 w = engine::Camera::main()->ViewportToWorldPoint({vx, vy, 0});
  return {w.x, w.y, 0};
}

engine::Vector2 GameSceneTest::Screen(engine::Vector3 world) {
  return GesturePlanner::ToScreen(world);
}

// A board 6 wide gives 1, one 12 wide gives 0.5.
float GameSceneTest::R() { return 6.0f / board().size.x; }

PuzzleController& GameSceneTest::TrayPiece(int slot) {
  return *board().contentPuzzleScroll->GetChild(slot)->owner()->GetComponent<PuzzleController>();
}

// Does nothing for a piece that has left the tray, and gives up without a failure after 20 drags.
void GameSceneTest::ScrollTrayTo(PuzzleController& piece) {
  for (int attempt = 0; attempt < 20 && piece.isInScroll; ++attempt) {
    const engine::Vector2 at = Screen(GesturePlanner::CellCentre(piece));
    const float dx = engine_->screenWidth() * 0.5f - at.x;
    if (std::fabs(dx) < 150) return;
    // Between two slots, low in the tray, so the press lands on no piece.
    const float y = at.y - 130.0f;
    // One drag covers at most 400 px, centred on the screen so both ends stay on it. For a piece
    // at x = 1500 on the 1080 px screen, dx is -960 and step -400: the finger goes from 740 to 340
    // in eight moves of 50 px.
    float step = std::clamp(dx, -400.0f, 400.0f);
    engine::Vector2 p(engine_->screenWidth() * 0.5f - step / 2, y);
    Down(p);
    RunFrames(1);
    for (int i = 1; i <= 8; ++i) {
      MoveTo({p.x + step * i / 8, y});
      RunFrames(1);
    }
    RunFrames(10);  // hold still: no fling
    Up();
    RunFrames(10);
  }
}

PuzzleController& GameSceneTest::InSight(int column, int row) {
  PuzzleController& pc = *Piece(column, row);
  ScrollTrayTo(pc);
  return pc;
}
