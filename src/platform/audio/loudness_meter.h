#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class AudioClip;

// Loudness as broadcasters measure it (ITU-R BS.1770-4, as EBU R128 uses it): K-weighted energy
// in 400 ms blocks every 100 ms, in LUFS. Every channel weighs 1 (the surround weights do not
// apply to the mono and stereo sounds of a game). Feed it interleaved samples in any pieces.
class LoudnessMeter {
 public:
  // What a measurement answers when there is nothing to measure (silence, too short).
  static constexpr double kSilence = -200.0;

  LoudnessMeter(int channels, int frequency);

  void Add(const float* interleaved, size_t frames);

  // Gated integrated loudness over the blocks that lie wholly inside what was added (absolute
  // gate -70 LUFS, relative gate 10 LU below the ungated mean); kSilence below 400 ms.
  double Integrated() const;
  // The loudest block, counting the sound as followed by silence: a sound shorter than a block
  // reads quieter than its level, as a short sound is heard.
  double MaxMomentary() const;

  static double Integrated(const AudioClip& clip);
  static double MaxMomentary(const AudioClip& clip);

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double Run(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  // Sum over channels of the block's mean square; missing sub-blocks count as silence.
  double BlockPower(size_t first) const;

  int channels_;
  size_t subBlockFrames_;
  std::vector<Biquad> shelf_, highPass_;  // one of each per channel
  std::vector<double> subBlocks_;         // finished 100 ms sub-blocks: K-weighted energy, summed
  double current_ = 0;
  size_t currentFrames_ = 0;
};

}  // namespace engine
