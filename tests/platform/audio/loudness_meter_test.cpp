#include "platform/audio/loudness_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

// Interleaved sine: amplitude per channel (0 leaves a channel silent).
std::vector<float> Sine(double seconds, int rate, double hz, std::vector<float> amps) {
  const size_t frames = static_cast<size_t>(seconds * rate), channels = amps.size();
  std::vector<float> s(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels; ++c)
      s[i * channels + c] =
          amps[c] * static_cast<float>(std::sin(6.283185307179586 * hz * i / rate));
  return s;
}

double Measure(const std::vector<float>& s, int channels, int rate, bool integrated = true) {
  LoudnessMeter m(channels, rate);
  m.Add(s.data(), s.size() / channels);
  return integrated ? m.Integrated() : m.MaxMomentary();
}

TEST(LoudnessMeterTest, CalibrationToneReadsAsTheRecommendationSays) {
  // A 997 Hz sine at full scale in one channel of two reads -3.01 LUFS, at any rate.
  for (int rate : {48000, 44100, 22050}) {
    SCOPED_TRACE(rate);
    EXPECT_NEAR(Measure(Sine(5, rate, 997, {1.0f, 0.0f}), 2, rate), -3.01, 0.03);
    EXPECT_NEAR(Measure(Sine(5, rate, 997, {1.0f, 1.0f}), 2, rate), 0.0, 0.03);
    EXPECT_NEAR(Measure(Sine(5, rate, 997, {0.1f}), 1, rate), -23.01, 0.03);
  }
}

TEST(LoudnessMeterTest, TheWeightingFavoursPresenceAndIgnoresRumble) {
  const double mid = Measure(Sine(3, 44100, 1000, {0.3f}), 1, 44100);
  const double high = Measure(Sine(3, 44100, 6000, {0.3f}), 1, 44100);
  const double low = Measure(Sine(3, 44100, 25, {0.3f}), 1, 44100);
  EXPECT_NEAR(high - mid, 3.3, 0.5);  // the shelf's +4 dB, less what 1 kHz already gets
  EXPECT_LT(low - mid, -6.0);
}

TEST(LoudnessMeterTest, GatesLeaveOutSilenceAndQuietPassages) {
  // Only the three blocks across the change count part of each side: about 0.1 LU.
  auto loud = Sine(6, 44100, 997, {0.1f});  // -23.01 LUFS
  const double alone = Measure(loud, 1, 44100);
  std::vector<float> withSilence = loud;
  withSilence.resize(loud.size() * 3, 0.0f);
  EXPECT_NEAR(Measure(withSilence, 1, 44100), alone, 0.15);
  std::vector<float> withQuiet = loud;
  for (float v : Sine(6, 44100, 997, {0.005f})) withQuiet.push_back(v);  // 26 LU lower: gated
  EXPECT_NEAR(Measure(withQuiet, 1, 44100), alone, 0.15);
  std::vector<float> withMedium = loud;
  for (float v : Sine(6, 44100, 997, {0.05f})) withMedium.push_back(v);  // 6 LU lower: kept
  EXPECT_NEAR(Measure(withMedium, 1, 44100), alone + 10 * std::log10(0.625), 0.1);
}

TEST(LoudnessMeterTest, ShortSoundsReadAsShortAndPiecesAddUp) {
  // 100 ms of tone fills a quarter of a 400 ms block: 6 dB under its steady loudness.
  const auto blip = Sine(0.1, 44100, 997, {0.1f});
  EXPECT_NEAR(Measure(blip, 1, 44100, false), -23.01 - 6.02, 0.1);
  EXPECT_EQ(Measure(blip, 1, 44100), LoudnessMeter::kSilence) << "no whole block";
  EXPECT_EQ(Measure(std::vector<float>(44100), 1, 44100, false), LoudnessMeter::kSilence);

  const auto song = Sine(2.3, 44100, 440, {0.2f, 0.1f});
  LoudnessMeter pieces(2, 44100);
  for (size_t at = 0; at < song.size(); at += 2 * 333)
    pieces.Add(song.data() + at, std::min<size_t>(333, (song.size() - at) / 2));
  EXPECT_DOUBLE_EQ(pieces.Integrated(), Measure(song, 2, 44100));
  EXPECT_DOUBLE_EQ(pieces.MaxMomentary(), Measure(song, 2, 44100, false));
}

}  // namespace
}  // namespace engine
