// Renders the game's own sounds to WAV files, for listening and for level checks with other
// tools, and prints each clip's length, peak, RMS and loudness (integrated and loudest 400 ms).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/game_sounds.h"
#include "game/music_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/loudness_meter.h"
#include "platform/storage/file_system.h"

namespace {

// Converts a linear amplitude to decibels relative to 1.0, so 0.5 gives about -6.0. Zero has no
// finite logarithm, so it maps to a floor of -200; NaN fails the comparison and lands there too.
double Db(double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; }

// Saves before measuring, so a clip that fails to save gets an error on stderr and no table row.
// The path depends only on dir and the clip name, so music and effects must not share names.
bool Write(const engine::AudioClip& clip, const std::string& dir) {
  const std::string path = dir + "/" + clip.name() + ".wav";
  std::string error;
  if (!clip.SaveWav(path, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  double peak = 0, sum = 0;
  for (float s : clip.GetData()) {
    peak = std::fmax(peak, std::fabs(s));
    // Widening before the multiply keeps the running sum precise over long clips.
    sum += double(s) * s;
  }
  const double rms = std::sqrt(sum / static_cast<double>(clip.pcm().size()));
  // Sounds shorter than one 400 ms block have no integrated loudness.
  const double integrated = engine::LoudnessMeter::Integrated(clip);
  // Seven characters wide, matching %7.2f, so the columns stay aligned.
  char whole[16] = "      -";
  if (integrated != engine::LoudnessMeter::kSilence)
    std::snprintf(whole, sizeof whole, "%7.2f", integrated);
  std::printf("%-14s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS  %s LUFS  max %7.2f LUFS  %s\n",
              clip.name().c_str(), clip.length(), Db(peak), Db(rms), whole,
              engine::LoudnessMeter::MaxMomentary(clip), path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[1] is read only once argc is known to be 2. Asking for help exits with 0, a wrong
  // argument count with 2.
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: sound_synth OUT_DIR\n");
    return argc == 2 ? 0 : 2;
  }
  const std::string dir = argv[1];
  std::string error;
  if (!engine::FileSystem::EnsureDirectory(dir, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  // Both calls must stay between the clock readings for the printed time to cover them.
  const auto& music = GameSounds::Music();
  const auto& effects = GameSounds::Effects();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("synthesised %zu clips in %.1f ms\n", music.size() + effects.size(), ms);
  bool ok = true;
  // Write stands left of && so it still runs after an earlier failure; one failed clip makes the
  // exit code 1.
  for (const auto& clip : music) ok = Write(*clip, dir) && ok;
  for (const auto& clip : effects) ok = Write(*clip, dir) && ok;
  return ok ? 0 : 1;
}
