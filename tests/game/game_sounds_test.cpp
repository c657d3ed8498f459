/*
 * Checks the game's synthesized music and sound effects by their samples, without playing them.
 * The tests take clips from the shared lists GameSounds::Music() and GameSounds::Effects(), using
 * the enum value as the index, and test format, length, loudness, peak and the loop point. The
 * last test synthesizes sounds anew and compares them with the shared ones.
 */
#include "game/game_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/music_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/loudness_meter.h"

namespace {

// The loops below run over these two tables, so a new sound is covered once it is added here.
// Until then the size checks fail.
constexpr MainMusic kTracks[] = {MainMusic::THEME_SONG_1, MainMusic::THEME_SONG_2,
                                 MainMusic::THEME_SONG_3, MainMusic::THEME_SONG_4};
constexpr SoundEffect kEffects[] = {SoundEffect::DAT_PUZZLE_1, SoundEffect::DAT_PUZZLE_2,
                                    SoundEffect::POP_UP, SoundEffect::VICTORY_SOUND};

// Level of the loudest sample against full scale: a peak of 16384 gives about -6 dB. Samples are
// widened to int first, since -32768 has no positive 16-bit counterpart.
double PeakDbfs(const engine::AudioClip& clip) {
  int peak = 0;
  for (int16_t s : clip.pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return 20.0 * std::log10(peak / 32768.0);
}

TEST(GameSoundsTest, EveryTrackAndEffectHasItsClip) {
  const auto& music = GameSounds::Music();
  // Has to stop the test on a mismatch, because the loop indexes the list without a bounds check.
  ASSERT_EQ(music.size(), std::size(kTracks));
  for (MainMusic t : kTracks) {
    const auto& clip = music[static_cast<size_t>(t)];
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), MainMusicName(t));
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_GE(clip->length(), 20.0f) << clip->name();
    EXPECT_LE(clip->length(), 40.0f) << clip->name();
  }
  const auto& effects = GameSounds::Effects();
  ASSERT_EQ(effects.size(), std::size(kEffects));
  for (SoundEffect e : kEffects) {
    const auto& clip = effects[static_cast<size_t>(e)];
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), SoundEffectName(e));
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->length(), 0.05f) << clip->name();
    EXPECT_LE(clip->length(), 2.5f) << clip->name();
  }
  EXPECT_EQ(&GameSounds::Music(), &music) << "made once, then shared";
}

TEST(GameSoundsTest, TracksShareOneLoudnessAndEffectsTheirOwnWithHeadroom) {
  for (MainMusic t : kTracks) {
    const auto& clip = *GameSounds::Music()[static_cast<size_t>(t)];
    SCOPED_TRACE(clip.name());
    EXPECT_NEAR(engine::LoudnessMeter::Integrated(clip), GameSounds::kMusicLufs, 0.1);
    EXPECT_LE(PeakDbfs(clip), GameSounds::kPeakDbfs);
  }
  for (SoundEffect e : kEffects) {
    const auto& clip = *GameSounds::Effects()[static_cast<size_t>(e)];
    SCOPED_TRACE(clip.name());
    // A track is measured over its whole length, but a short effect by its loudest moment.
    EXPECT_NEAR(engine::LoudnessMeter::MaxMomentary(clip), GameSounds::EffectLufs(e), 0.1);
    EXPECT_LE(PeakDbfs(clip), GameSounds::kPeakDbfs);
  }
}

TEST(GameSoundsTest, TracksLoopWithoutASeam) {
  // Across the loop point the wave moves no more than it does from one sample to the next
  // almost everywhere else: cut tails or a missing fold would jump far beyond that.
  for (MainMusic t : kTracks) {
    const auto& clip = *GameSounds::Music()[static_cast<size_t>(t)];
    SCOPED_TRACE(clip.name());
    const auto& pcm = clip.pcm();
    const size_t frames = static_cast<size_t>(clip.samples());
    for (size_t c = 0; c < 2; ++c) {
      std::vector<int> steps;
      // Samples of the two channels alternate, so frame i of channel c sits at i * 2 + c, and each
      // channel is compared with itself.
      for (size_t i = 1; i < frames; ++i)
        steps.push_back(std::abs(pcm[i * 2 + c] - pcm[(i - 1) * 2 + c]));
      // Finds the step that about 99 in 100 do not exceed, without sorting them all. Taking the
      // largest step instead would let one sharp attack hide a bad seam.
      std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
      const int usual = steps[steps.size() * 99 / 100];
      EXPECT_LE(std::abs(pcm[c] - pcm[(frames - 1) * 2 + c]), usual) << "channel " << c;
    }
  }
}

TEST(GameSoundsTest, SynthesisIsRepeatable) {
  // Compares sample by sample, so any randomness in the synthesis has to give the same values each
  // time.
  EXPECT_EQ(GameSounds::SynthesizeMusic(MainMusic::THEME_SONG_3)->pcm(),
            GameSounds::Music()[static_cast<size_t>(MainMusic::THEME_SONG_3)]->pcm());
  for (SoundEffect e : kEffects)
    EXPECT_EQ(GameSounds::SynthesizeEffect(e)->pcm(),
              GameSounds::Effects()[static_cast<size_t>(e)]->pcm())
        << SoundEffectName(e);
}

}  // namespace
