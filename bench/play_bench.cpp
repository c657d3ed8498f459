// The game scene under a player's hand, headless: dragging a big group, the neighbour search.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "pieces/puzzle_controller.h"
#include "puzzle/gesture_planner.h"

using engine::Vector3;

namespace {

struct Game : BenchGame {
  explicit Game(int rows) : BenchGame(rows) { Frame(); }
  // Lays a block of pieces out beside each other under one group node, as merges would.
  engine::Transform* Group(int x0, int y0, int w, int h, Vector3 shift) {
    auto group = engine::GameObject::Create("Parent bench");
    group->transform()->SetParent(boardNode(), false);
    for (int x = x0; x < x0 + w; ++x)
      for (int y = y0; y < y0 + h; ++y) {
        PuzzleController& pc = *board().boardMatrix[x][y];
        pc.transform()->SetParent(boardNode(), true);
        pc.transform()->SetLocalEulerAngles({0, 180, 0});
        pc.SetScalePuzzle(6.0f / board().size.x);
        pc.transform()->SetLocalPosition(pc.rightPos + shift);
        pc.transform()->SetParent(group->transform(), true);
        pc.isInScroll = false;
        pc.isMerged = true;
      }
    board().RescaleContentSize(0);
    return group->transform();
  }
};

// One frame of a 20 x 20 board while a group of 100 pieces follows the finger.
void BM_FrameDraggingGroupOf100(benchmark::State& state) {
  Game game(20);
  engine::Transform* group = game.Group(5, 5, 10, 10, {0, -0.4f, 0});
  for (int i = 0; i < 3; ++i) game.Frame();
  PuzzleController& member = *group->GetChild(55)->owner()->GetComponent<PuzzleController>();
  engine::Vector2 at = GesturePlanner::ToScreen(GesturePlanner::CellCentre(member));
  game.engine.input().PointerDown(0, at);
  for (int i = 0; i < 12; ++i) game.Frame();
  float dx = 1;
  for (auto _ : state) {
    at.x += dx;
    if (at.x > 700 || at.x < 380) dx = -dx;
    game.engine.input().PointerMove(0, at);
    game.Frame();
  }
  if (!member.isHeld) state.SkipWithError("the group was not held");
}
BENCHMARK(BM_FrameDraggingGroupOf100)->Unit(benchmark::kMicrosecond);

// The release's neighbour search of one piece on a 20 x 20 board full of loose pieces.
void BM_NeighbourSearch(benchmark::State& state) {
  Game game(20);
  // Every piece loose at home, shifted: each has its four neighbours in the box.
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) {
      PuzzleController& pc = *game.board().boardMatrix[x][y];
      pc.transform()->SetParent(game.boardNode(), true);
      pc.SetScalePuzzle(0.3f);
      pc.transform()->SetLocalPosition(pc.rightPos + Vector3(0, -0.2f, 0));
      pc.isInScroll = false;
    }
  for (int i = 0; i < 3; ++i) game.Frame();
  PuzzleController& probe = *game.board().boardMatrix[10][10];
  // Off both axes of its neighbours by more than the tolerance: the search weighs every
  // candidate in the box and merges none.
  probe.transform()->SetLocalPosition(probe.rightPos + Vector3(0.07f, -0.2f + 0.07f, 0));
  game.Frame();
  game.Frame();
  for (auto _ : state) {
    probe.ShootRayBoxCast();
    benchmark::DoNotOptimize(probe.mergeDir);
  }
  if (probe.isMerged) state.SkipWithError("the probe merged");
}
BENCHMARK(BM_NeighbourSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
