#pragma once

#include <memory>
#include <vector>

#include "board/game_config.h"

namespace engine {
class AudioClip;
}

// The game's own sounds, synthesised from code: no sound files ship with the game. The first
// call of Music or Effects makes its clips (all eight in well under 200 ms); later calls share
// them. Loudness is measured as BS.1770 (LoudnessMeter) and no peak passes kPeakDbfs.
//
// Music: four calm tracks at 44100 Hz stereo, each a chord progression of soft pads, bass and a
// plucked or struck lead, 24 to 30 s, made to loop without a seam (the tails of the last notes
// are folded onto the start), all at kMusicLufs integrated.
// Effects: mono, at most 2.5 s, each at its EffectLufs (loudest 400 ms): the click of a piece put
// down and the button pop are the softest, as they come most often.
class GameSounds {
 public:
  static constexpr float kMusicLufs = -20.0f;
  static constexpr float kPeakDbfs = -1.0f;
  static float EffectLufs(SoundEffect effect);

  // Indexed by MainMusic.
  static const std::vector<std::shared_ptr<engine::AudioClip>>& Music();
  // Indexed by SoundEffect.
  static const std::vector<std::shared_ptr<engine::AudioClip>>& Effects();

  // A fresh clip each call, not shared (benchmarks, the render tool).
  static std::shared_ptr<engine::AudioClip> SynthesizeMusic(MainMusic track);
  static std::shared_ptr<engine::AudioClip> SynthesizeEffect(SoundEffect effect);
};
