/*
 * Turns audio samples into loudness figures. Add filters each channel and banks the squared output
 * as energy per 100 ms sub-block; BlockPower joins four neighbouring sub-blocks into one
 * overlapping block, and the two measurements read those blocks, one as a gated average and the
 * other as a peak. Filter state and the unfinished sub-block carry over between calls to Add, so
 * one meter must be fed a single sound in order.
 */
#include "platform/audio/loudness_meter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kSubBlocksPerBlock = 4;  // 400 ms blocks, 75 % overlap

// Zero power has no logarithm, so it gets a value far below both gates; a power of 1 gives -0.691.
double ToLufs(double power) { return power > 0 ? -0.691 + 10.0 * std::log10(power) : -1e9; }

}  // namespace

// The sub-block length is rounded to whole frames: 44100 Hz gives 4410, 11025 Hz gives 1103.
LoudnessMeter::LoudnessMeter(int channels, int frequency)
    : channels_(std::max(1, channels)),
      subBlockFrames_(static_cast<size_t>(std::lround(0.1 * frequency))) {
  // The K-weighting's two stages from their analogue prototypes, so any rate gets the curve the
  // recommendation tabulates at 48 kHz.
  const double fs = static_cast<double>(frequency);
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / fs), vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                       (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                       (1.0 - k / q + k * k) / a0};
    shelf_.assign(static_cast<size_t>(channels_), shelf);
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / fs), a0 = 1.0 + k / q + k * k;
    const Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    highPass_.assign(static_cast<size_t>(channels_), highPass);
  }
}

void LoudnessMeter::Add(const float* interleaved, size_t frames) {
  const size_t channels = static_cast<size_t>(channels_);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < channels; ++c) {
      const double y = highPass_[c].Run(shelf_[c].Run(interleaved[f * channels + c]));
      current_ += y * y;
    }
    if (++currentFrames_ == subBlockFrames_) {
      subBlocks_.push_back(current_);
      current_ = 0;
      currentFrames_ = 0;
    }
  }
}

// Divides by the full block length even when sub-blocks are missing, which is what makes the gap
// count as silence: at 4800 frames a sub-block, one filled sub-block of energy E gives E / 19200.
double LoudnessMeter::BlockPower(size_t first) const {
  double energy = 0;
  for (size_t i = first; i < first + kSubBlocksPerBlock; ++i) {
    if (i < subBlocks_.size())
      energy += subBlocks_[i];
    else if (i == subBlocks_.size())
      energy += current_;
  }
  return energy / static_cast<double>(kSubBlocksPerBlock * subBlockFrames_);
}

double LoudnessMeter::Integrated() const {
  if (subBlocks_.size() < kSubBlocksPerBlock) return kSilence;
  std::vector<double> powers;
  for (size_t first = 0; first + kSubBlocksPerBlock <= subBlocks_.size(); ++first) {
    const double p = BlockPower(first);
    if (ToLufs(p) > -70.0) powers.push_back(p);
  }
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double p : v) sum += p;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
  };
  // The mean is taken over powers, not decibels. With equal numbers of blocks at -20 and -40 LUFS
  // it is about -23, the gate about -33, so the quiet blocks drop out and the result is -20.
  const double relativeGate = ToLufs(mean(powers)) - 10.0;
  std::vector<double> kept;
  for (double p : powers)
    if (ToLufs(p) > relativeGate) kept.push_back(p);
  return kept.empty() ? kSilence : ToLufs(mean(kept));
}

double LoudnessMeter::MaxMomentary() const {
  double loudest = 0;
  // An unfinished sub-block may start a block too. A steady sound of 100 ms fills a quarter of its
  // block and so reads about 6 LU low.
  const size_t blocks = subBlocks_.size() + (currentFrames_ > 0 ? 1 : 0);
  for (size_t first = 0; first < blocks; ++first) loudest = std::max(loudest, BlockPower(first));
  return loudest > 0 ? ToLufs(loudest) : kSilence;
}

double LoudnessMeter::Integrated(const AudioClip& clip) {
  LoudnessMeter meter(clip.channels(), clip.frequency());
  const std::vector<float> data = clip.GetData();
  meter.Add(data.data(), static_cast<size_t>(clip.samples()));
  return meter.Integrated();
}

double LoudnessMeter::MaxMomentary(const AudioClip& clip) {
  LoudnessMeter meter(clip.channels(), clip.frequency());
  const std::vector<float> data = clip.GetData();
  meter.Add(data.data(), static_cast<size_t>(clip.samples()));
  return meter.MaxMomentary();
}

}  // namespace engine
