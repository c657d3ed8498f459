// PieceGenerator's start on a 20 x 20 grid: 400 copies of the prefab, each with its own mesh,
// picture window and side codes. Headless, no GL.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/piece_generator.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace {

void BM_GeneratePieces20(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<engine::Engine>();
    engine::Random::Seed(1);
    auto templates = engine::GameObject::Create("Templates");
    templates->SetActive(false);
    auto prefab = PieceGenerator::CreatePiecePrefab(templates->transform(), nullptr);
    auto generator = engine::GameObject::Create("Generator")->AddComponent<PieceGenerator>();
    generator->piecePrefab = prefab;
    generator->rowCount = generator->colCount = 20;
    state.ResumeTiming();
    generator->Start();
    benchmark::DoNotOptimize(generator->pieceMeshArray[19][19].get());
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GeneratePieces20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
