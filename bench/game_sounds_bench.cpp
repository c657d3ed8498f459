// Synthesis of the game's own sounds, which the first menu scene pays for at start-up.
#include <benchmark/benchmark.h>

#include "game/game_sounds.h"
#include "platform/audio/audio_clip.h"

namespace {

// One iteration makes eight clips, four tracks and four effects, so the time reported is their
// sum; a track or effect numbered above 3 would not be counted.
void BM_SynthesizeEveryClip(benchmark::State& state) {
  for (auto _ : state) {
    for (int t = 0; t < 4; ++t)
      benchmark::DoNotOptimize(GameSounds::SynthesizeMusic(static_cast<MainMusic>(t)));
    for (int e = 0; e < 4; ++e)
      benchmark::DoNotOptimize(GameSounds::SynthesizeEffect(static_cast<SoundEffect>(e)));
  }
}
BENCHMARK(BM_SynthesizeEveryClip)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SynthesizeTrack(benchmark::State& state) {
  const auto track = static_cast<MainMusic>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(GameSounds::SynthesizeMusic(track));
}
// DenseRange includes both ends, giving four separate results; argument 2 times the track whose
// enum value is 2.
BENCHMARK(BM_SynthesizeTrack)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
