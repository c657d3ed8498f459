#include "game/game_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/music_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/loudness_meter.h"
#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/storage/file_system.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
// Pads and bass are band-limited well below 5 kHz, so they are made at half the rate and
// interpolated up: half the cost of the biggest part of the music.
constexpr int kBedRate = kRate / 2;

int Frames(double seconds, int rate = kRate) {
  return static_cast<int>(std::lround(seconds * rate));
}

// Deterministic noise, the same on every platform.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
  float Next() {  // in [-1, 1)
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t s_;
};

// One-cycle tables read with a 32-bit phase (wrapping by itself) and linear interpolation: cheap
// enough that four tracks fit the start-up budget.
class Table {
 public:
  static constexpr int kBits = 11;
  static constexpr int kSize = 1 << kBits;
  // Partial n has amplitude amps[n-1]; the peak is scaled to 1.
  explicit Table(const std::vector<float>& amps) : v_(kSize + 1) {
    for (int i = 0; i <= kSize; ++i) {
      double x = kTwoPi * i / kSize, sum = 0;
      for (size_t n = 0; n < amps.size(); ++n) sum += amps[n] * std::sin((n + 1) * x);
      v_[i] = static_cast<float>(sum);
    }
    float peak = 0;
    for (float s : v_) peak = std::max(peak, std::fabs(s));
    for (float& s : v_) s /= peak;
  }
  float At(uint32_t phase) const {
    const uint32_t i = phase >> (32 - kBits);
    const float frac = static_cast<float>(phase & ((1u << (32 - kBits)) - 1)) *
                       (1.0f / static_cast<float>(1u << (32 - kBits)));
    return v_[i] + (v_[i + 1] - v_[i]) * frac;
  }

 private:
  std::vector<float> v_;
};

// Phase step per sample for a frequency, in turns scaled to 2^32.
uint32_t Step(double hz, int rate = kRate) {
  return static_cast<uint32_t>(hz / rate * 4294967296.0);
}
// A phase offset in turns (any sign) as a 32-bit phase.
uint32_t Turns(float turns) {
  return static_cast<uint32_t>(static_cast<int64_t>(turns * 4294967296.0f));
}

const Table& Sine() {
  static const Table t({1.0f});
  return t;
}

// Warm, saw-like but soft: partials falling faster than 1/n.
const Table& PadWave() {
  static const Table t({1.0f, 0.42f, 0.24f, 0.14f, 0.09f, 0.06f, 0.04f, 0.025f});
  return t;
}

struct Stereo {
  // Silence of that length, keeping the memory already there.
  void Reset(int frames) {
    l.assign(static_cast<size_t>(frames), 0.0f);
    r.assign(static_cast<size_t>(frames), 0.0f);
  }
  int frames() const { return static_cast<int>(l.size()); }
  std::vector<float> l, r;
};

// Constant-power pan, -1 (left) to 1 (right).
void PanGains(float pan, float& gl, float& gr) {
  const float a = (pan + 1.0f) * static_cast<float>(kTwoPi) / 8.0f;
  gl = std::cos(a);
  gr = std::sin(a);
}

// Both channels in one pass: two independent chains run side by side.
void LowPass(Stereo& s, float hz, int rate) {
  const float a = 1.0f - std::exp(-static_cast<float>(kTwoPi) * hz / static_cast<float>(rate));
  float yl = 0, yr = 0;
  for (size_t i = 0; i < s.l.size(); ++i) {
    yl += a * (s.l[i] - yl);
    yr += a * (s.r[i] - yr);
    s.l[i] = yl;
    s.r[i] = yr;
  }
}

void LowPass(std::vector<float>& s, float hz, int rate = kRate) {
  const float a = 1.0f - std::exp(-static_cast<float>(kTwoPi) * hz / static_cast<float>(rate));
  float y = 0;
  for (float& v : s) {
    y += a * (v - y);
    v = y;
  }
}

int16_t ToPcm(float v) {
  // Offset to positive so that truncation rounds: no branch, so the loop vectorises.
  const float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f + 32768.5f;
  return static_cast<int16_t>(static_cast<int>(x) - 32768);
}

float Smooth(float x) { return x * x * (3.0f - 2.0f * x); }

// ---- instruments: each adds one note into a buffer, from frame `at` ----

// A pad voice at kBedRate: two oscillators detuned by 10 cents, spread left and right, with long
// smooth attack and release so that chords cross-fade. Soften the bus with a low-pass afterwards.
void PadNote(Stereo& out, int at, double seconds, double midi, float gain) {
  const double attack = 1.2, release = 1.6;
  const int attackN = Frames(attack, kBedRate), holdN = Frames(seconds, kBedRate);
  const int releaseN = Frames(release, kBedRate);
  const int n = std::min(holdN + releaseN, out.frames() - at);
  const double f = MidiHz(midi);
  const uint32_t stepA = Step(f * std::pow(2.0, 5.0 / 1200.0), kBedRate);
  const uint32_t stepB = Step(f * std::pow(2.0, -5.0 / 1200.0), kBedRate);
  uint32_t pa = 0, pb = Turns(0.37f);
  const Table& w = PadWave();
  float* __restrict l = out.l.data() + at;
  float* __restrict r = out.r.data() + at;
  const float toAttack = 1.0f / static_cast<float>(attackN);
  const float toRelease = 1.0f / static_cast<float>(releaseN);
  const float end = static_cast<float>(holdN + releaseN);
  for (int i = 0; i < n; ++i) {
    // Rises over the attack, falls over the release, 1 in between.
    const float x = static_cast<float>(i);
    const float env =
        gain * Smooth(std::min(1.0f, x * toAttack)) * Smooth(std::min(1.0f, (end - x) * toRelease));
    const float a = w.At(pa) * env, b = w.At(pb) * env;
    pa += stepA;
    pb += stepB;
    l[i] += 0.8f * a + 0.2f * b;
    r[i] += 0.2f * a + 0.8f * b;
  }
}

// Round sine bass at kBedRate; its second and third harmonics carry it on phone speakers, which
// cannot play the fundamental. Soft attack, slow decay.
void BassNote(Stereo& out, int at, double seconds, double midi, float gain) {
  const int holdN = Frames(seconds, kBedRate), fullN = Frames(seconds + 0.4, kBedRate);
  const int n = std::min(fullN, out.frames() - at);
  const uint32_t step = Step(MidiHz(midi), kBedRate);
  uint32_t p = 0;
  float decay = gain;
  const float k = std::exp(-1.0f / (2.5f * kBedRate)), attackN = 0.03f * kBedRate;
  const Table& s = Sine();
  for (int i = 0; i < n; ++i) {
    float env = std::min(1.0f, static_cast<float>(i) / attackN) * decay;
    decay *= k;
    if (i >= holdN) env *= 1.0f - static_cast<float>(i - holdN) / (fullN - holdN);
    const float v = env * (s.At(p) + 0.35f * s.At(2 * p) + 0.12f * s.At(3 * p));
    p += step;
    out.l[static_cast<size_t>(at + i)] += v;
    out.r[static_cast<size_t>(at + i)] += v;
  }
}

// Plucked string (Karplus-Strong) with a soft, low-passed excitation: a harp-like note. The loop
// is the line (len samples, less half a sample for the averaging) and an all-pass stage for the
// rest of the period, so high notes stay in tune.
void PluckNote(std::vector<float>& out, double midi, uint32_t seed) {
  const double period = kRate / MidiHz(midi);
  const int len = static_cast<int>(period + 0.4);
  const float d = static_cast<float>(period + 0.5 - len);  // in [0.1, 1.1)
  const float ap = (1.0f - d) / (1.0f + d);
  std::vector<float> line(static_cast<size_t>(len));
  // Twice low-passed noise: a finger rather than a plectrum.
  Noise noise(seed);
  float lp1 = 0, lp2 = 0;
  for (float& v : line) {
    lp1 += 0.3f * (noise.Next() - lp1);
    lp2 += 0.3f * (lp1 - lp2);
    v = lp2;
  }
  const int n = Frames(2.2), fade = Frames(0.09);
  out.resize(static_cast<size_t>(n));
  float apX = 0, apY = 0;
  size_t cur = 0;
  for (int i = 0; i < n; ++i) {
    const size_t next = cur + 1 == line.size() ? 0 : cur + 1;
    const float y = line[cur];
    const float avg = 0.4985f * (line[cur] + line[next]);
    // First-order all-pass for the fractional part of the loop.
    const float a = ap * (avg - apY) + apX;
    apX = avg;
    apY = a;
    line[cur] = a;
    cur = next;
    float env = std::min(1.0f, static_cast<float>(i) / 110.0f);  // 2.5 ms: no click
    if (i > n - fade) env *= static_cast<float>(n - i) / fade;
    out[static_cast<size_t>(i)] = env * y;
  }
}

// Two-operator FM note: ratio 1 gives an electric-piano tone, higher ratios bells and marimbas.
struct FmVoice {
  float ratio = 1.0f;
  float index = 1.5f;       // modulation at the attack
  float indexDecay = 0.4f;  // seconds
  float decay = 1.2f;       // seconds
  float attack = 0.004f;
  double seconds = 2.5;
  float tine = 0.0f;  // a short partial at 7 times the pitch: an electric piano's tine
};

void FmNote(std::vector<float>& out, int at, double midi, float gain, const FmVoice& v) {
  const int n = std::min(Frames(v.seconds), static_cast<int>(out.size()) - at);
  const double f = MidiHz(midi);
  const uint32_t stepC = Step(f), stepM = Step(f * v.ratio);
  uint32_t pc = 0, pm = 0;
  const Table& s = Sine();
  const int fade = Frames(0.05);
  const float attackN = v.attack * kRate;
  const float kEnv = std::exp(-1.0f / (v.decay * kRate));
  const float kIndex = std::exp(-1.0f / (v.indexDecay * kRate));
  const float kTine = std::exp(-1.0f / (0.06f * kRate));
  float decay = gain, index = v.index / static_cast<float>(kTwoPi);  // radians to turns
  float tine = v.tine;
  float* o = out.data() + at;
  for (int i = 0; i < n; ++i) {
    float env = std::min(1.0f, static_cast<float>(i) / attackN) * decay;
    decay *= kEnv;
    index *= kIndex;
    tine *= kTine;
    if (i > n - fade) env *= static_cast<float>(n - i) / fade;
    o[i] += env * (s.At(pc + Turns(index * s.At(pm))) + tine * s.At(7 * pc));
    pc += stepC;
    pm += stepM;
  }
}

// Adds a mono note into a stereo bus at a gain and pan.
void AddPanned(Stereo& bus, int at, const std::vector<float>& note, float gain, float pan) {
  float gl, gr;
  PanGains(pan, gl, gr);
  gl *= gain;
  gr *= gain;
  if (at >= bus.frames()) return;
  const size_t n = std::min(note.size(), static_cast<size_t>(bus.frames() - at));
  float* __restrict l = bus.l.data() + at;
  float* __restrict r = bus.r.data() + at;
  const float* __restrict in = note.data();
  for (size_t i = 0; i < n; ++i) {
    l[i] += gl * in[i];
    r[i] += gr * in[i];
  }
}

// Ping-pong echo, added in place: room around the lead without a reverb's cost. Each repeat is
// averaged with the sample before it, so the repeats grow darker as they fade.
void Echo(Stereo& bus, double delaySeconds, float feedback, float wet) {
  const size_t d = static_cast<size_t>(Frames(delaySeconds));
  std::vector<float> bl(d), br(d);
  float lastL = 0, lastR = 0;
  for (size_t k = 0, j = 0; k < bus.l.size(); ++k) {
    const float el = 0.5f * (bl[j] + lastL), er = 0.5f * (br[j] + lastR);
    lastL = bl[j];
    lastR = br[j];
    // Crossed: each echo comes back from the other side.
    bl[j] = 0.5f * (bus.l[k] + bus.r[k]) + feedback * er;
    br[j] = feedback * el;
    bus.l[k] += wet * el;
    bus.r[k] += wet * er;
    if (++j == d) j = 0;
  }
}

// ---- music ----

enum class Lead { Harp, Piano, Marimba, MusicBox };

struct TrackPlan {
  double bpm;
  int beatsPerChord;
  int passes;
  std::vector<std::vector<int>> pads;   // voicing per chord
  std::vector<int> bass;                // root per chord
  std::vector<std::vector<int>> tones;  // notes the lead picks from, per chord
  // Lead pattern per pass, in eighths: index into tones (-1: rest).
  std::vector<std::vector<int>> patterns;
  Lead lead;
  float leadGain;
};

double LoopSeconds(const TrackPlan& p) {
  return 60.0 / p.bpm * p.beatsPerChord * static_cast<double>(p.pads.size()) * p.passes;
}

// Calm and diatonic throughout; each track has its own key, tempo and lead instrument.
TrackPlan Plan(MainMusic track) {
  switch (track) {
    case MainMusic::THEME_SONG_1:  // C major, harp over pads: the menu
      return {72,
              4,
              2,
              {{52, 55, 59, 62}, {52, 55, 57, 60}, {53, 57, 60, 64}, {50, 55, 59, 62}},
              {36, 45, 41, 43},
              {{60, 64, 67, 71, 74, 76},
               {57, 60, 64, 67, 69, 72},
               {57, 60, 64, 65, 69, 72},
               {55, 59, 62, 67, 71, 74}},
              {{0, -1, 2, -1, 4, -1, 3, -1}, {0, 2, 4, 5, 3, 2, 4, 1}},
              Lead::Harp,
              1.0f};
    case MainMusic::THEME_SONG_2:  // D major, electric piano
      return {
          80,
          4,
          2,
          {{54, 57, 61, 64}, {54, 57, 59, 62}, {54, 59, 62, 66}, {52, 57, 61, 64}},
          {38, 35, 43, 45},
          {{62, 66, 69, 73, 74}, {59, 62, 66, 69, 71}, {59, 62, 67, 71, 74}, {57, 61, 64, 69, 71}},
          {{1, -1, -1, 2, -1, 3, -1, -1}, {1, -1, 3, 2, -1, 4, 2, -1}},
          Lead::Piano,
          0.27f};
    case MainMusic::THEME_SONG_3:  // A minor, marimba
      return {
          66,
          4,
          2,
          {{55, 59, 60, 64}, {53, 57, 60, 64}, {52, 55, 59, 60}, {50, 55, 59, 62}},
          {45, 41, 36, 43},
          {{69, 72, 76, 79, 81}, {69, 72, 76, 77, 81}, {67, 71, 72, 76, 79}, {67, 71, 74, 79, 83}},
          {{0, 2, 1, 3, 2, -1, 1, -1}, {0, 2, 4, 3, 2, 1, 3, -1}},
          Lead::Marimba,
          0.35f};
    case MainMusic::THEME_SONG_4:  // F lydian, music box
      return {
          76,
          4,
          2,
          {{52, 57, 60, 64}, {55, 59, 62, 65}, {52, 55, 59, 62}, {52, 55, 57, 60}},
          {41, 43, 40, 45},
          {{77, 81, 84, 88, 91}, {79, 83, 86, 89, 91}, {76, 79, 83, 86, 88}, {76, 79, 81, 84, 88}},
          {{2, -1, -1, 1, -1, -1, 3, -1}, {2, -1, 4, 1, -1, 3, 0, -1}},
          Lead::MusicBox,
          0.25f};
  }
  return Plan(MainMusic::THEME_SONG_1);
}

// One note of the lead at full strength into `out`; a track renders each pitch once and mixes it
// as often as it is played.
void LeadNote(std::vector<float>& out, double midi, Lead lead) {
  const auto fm = [&](const FmVoice& v) {
    out.assign(static_cast<size_t>(Frames(v.seconds)), 0.0f);
    FmNote(out, 0, midi, 1.0f, v);
  };
  switch (lead) {
    case Lead::Harp:
      PluckNote(out, midi, 0x1234u + static_cast<uint32_t>(midi));
      return;
    case Lead::Piano:
      fm({1.0f, 1.6f, 0.7f, 1.1f, 0.003f, 2.4, 0.3f});
      return;
    case Lead::Marimba:
      fm({4.0f, 2.2f, 0.03f, 0.45f, 0.002f, 1.2});
      return;
    case Lead::MusicBox:
      fm({3.5f, 1.2f, 0.25f, 0.9f, 0.002f, 2.0});
      return;
  }
}

// The gain that brings a sound from `measured` to `target` LUFS, less if its peak would pass
// kPeakDbfs.
float SafeGain(float target, double measured, float peak) {
  float gain = DbToGain(target - static_cast<float>(measured));
  if (peak > 0) gain = std::min(gain, DbToGain(GameSounds::kPeakDbfs) / peak);
  return gain;
}

void Normalise(std::vector<float>& samples, float gain) {
  for (float& s : samples) s *= gain;
}

// Folds the buffer onto itself with period `frames`: what rings past the end comes back at the
// start, so the loop plays exactly as an endless repetition would.
void Fold(Stereo& s, int frames) {
  for (int from = frames; from < s.frames(); from += frames) {
    const int n = std::min(frames, s.frames() - from);
    for (int i = 0; i < n; ++i) {
      s.l[static_cast<size_t>(i)] += s.l[static_cast<size_t>(from + i)];
      s.r[static_cast<size_t>(i)] += s.r[static_cast<size_t>(from + i)];
    }
  }
  s.l.resize(static_cast<size_t>(frames));
  s.r.resize(static_cast<size_t>(frames));
}

// Buffers one track needs while it is made; the next track reuses their memory, which spares
// the page faults of fresh memory, a good part of the cost.
struct Workspace {
  Stereo bed, lead;
  std::vector<std::vector<float>> notes;  // the lead's notes, one per pitch in use
};

std::vector<int16_t> RenderTrack(MainMusic track, Workspace& work) {
  const TrackPlan plan = Plan(track);
  const double beat = 60.0 / plan.bpm, chordSeconds = beat * plan.beatsPerChord;
  const int chords = static_cast<int>(plan.pads.size());
  const int bedPass = Frames(chordSeconds * chords, kBedRate);
  const int passFrames = 2 * bedPass;
  const int loopFrames = passFrames * plan.passes;
  const double tail = 4.0;  // the echoes are 60 dB down by then, and every note has ended

  // Pads and bass are the same in every pass: one pass, folded onto itself, serves all of them.
  Stereo& bed = work.bed;
  bed.Reset(bedPass + Frames(tail, kBedRate));
  for (int c = 0; c < chords; ++c) {
    const double start = c * chordSeconds;
    const size_t ci = static_cast<size_t>(c);
    const int at = Frames(start, kBedRate), half = Frames(start + chordSeconds * 0.5, kBedRate);
    for (int note : plan.pads[ci]) PadNote(bed, at, chordSeconds, note, 0.085f);
    BassNote(bed, at, chordSeconds * 0.5, plan.bass[ci], 0.20f);
    BassNote(bed, half, chordSeconds * 0.5, plan.bass[ci], 0.15f);
  }
  LowPass(bed, 1400, kBedRate);
  Fold(bed, bedPass);

  Stereo& lead = work.lead;
  lead.Reset(loopFrames + Frames(tail));
  std::map<int, size_t> noteOf;  // pitch to its place in work.notes
  Noise humanise(0x5eed + static_cast<uint32_t>(track));
  for (int pass = 0; pass < plan.passes; ++pass) {
    const auto& pattern = plan.patterns[static_cast<size_t>(pass) % plan.patterns.size()];
    for (int c = 0; c < chords; ++c) {
      const double start = (pass * chords + c) * chordSeconds;
      const auto& tones = plan.tones[static_cast<size_t>(c)];
      for (int e = 0; e < plan.beatsPerChord * 2; ++e) {
        const int pick = pattern[static_cast<size_t>(e) % pattern.size()];
        if (pick < 0) continue;
        // Small timing and strength differences keep the lead from sounding mechanical.
        const double t = start + e * beat * 0.5 + 0.006 * humanise.Next();
        const float g = plan.leadGain * (e % 2 ? 0.8f : 1.0f) * (1.0f + 0.12f * humanise.Next());
        const float pan = 0.45f * humanise.Next();
        const int midi = tones[static_cast<size_t>(pick) % tones.size()];
        auto [it, fresh] = noteOf.emplace(midi, noteOf.size());
        if (fresh) {
          if (work.notes.size() <= it->second) work.notes.resize(it->second + 1);
          LeadNote(work.notes[it->second], midi, plan.lead);
        }
        AddPanned(lead, Frames(std::max(0.0, t)), work.notes[it->second], g, pan);
      }
    }
  }
  Echo(lead, beat * 0.75, 0.38f, 0.35f);
  Fold(lead, loopFrames);

  // The bed comes up to the full rate by linear interpolation, wrapping at its own period. Twice:
  // once to measure the loudness, once to write the normalised samples.
  const auto mix = [&](auto&& put) {
    for (size_t k = 0, a = 0; k < static_cast<size_t>(loopFrames); k += 2) {
      const size_t b = a + 1 == static_cast<size_t>(bedPass) ? 0 : a + 1;
      put(k, lead.l[k] + bed.l[a], lead.r[k] + bed.r[a]);
      put(k + 1, lead.l[k + 1] + 0.5f * (bed.l[a] + bed.l[b]),
          lead.r[k + 1] + 0.5f * (bed.r[a] + bed.r[b]));
      a = b;
    }
  };
  // Measured on every second frame: the mix has next to nothing above 11 kHz, and what there is
  // folds down with its energy intact, so the reading moves by a few hundredths of a LU for half
  // the cost.
  engine::LoudnessMeter meter(2, kRate / 2);
  std::array<float, 2048> chunk;
  size_t filled = 0;
  float peak = 0;
  mix([&](size_t k, float l, float r) {
    peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
    if (k & 1) return;
    chunk[filled++] = l;
    chunk[filled++] = r;
    if (filled == chunk.size()) {
      meter.Add(chunk.data(), filled / 2);
      filled = 0;
    }
  });
  meter.Add(chunk.data(), filled / 2);
  const float gain = SafeGain(GameSounds::kMusicLufs, meter.Integrated(), peak);
  std::vector<int16_t> out(static_cast<size_t>(loopFrames) * 2);
  mix([&](size_t k, float l, float r) {
    out[2 * k] = ToPcm(gain * l);
    out[2 * k + 1] = ToPcm(gain * r);
  });
  return out;
}

// ---- effects (mono) ----

// A decaying sine partial: the building block of the click, the chime and the sparkle.
void Partial(std::vector<float>& out, int at, double hz, float amp, float decay, float attack) {
  // r^n sin(w n) by its two-term recurrence, started from the values it would have at n = -1, -2:
  // no sin or exp per sample.
  const double w = kTwoPi * hz / kRate, r = std::exp(-1.0 / (decay * kRate));
  const double c = 2.0 * r * std::cos(w), rr = r * r;
  double y1 = -std::sin(w) / r, y2 = -std::sin(2.0 * w) / rr, mag = 1.0;
  const double attackN = attack * kRate;
  for (size_t i = 0; at + i < out.size() && mag > 1e-5; ++i) {
    const double y = c * y1 - rr * y2;
    y2 = y1;
    y1 = y;
    mag *= r;
    const double env = std::min(1.0, static_cast<double>(i) / attackN);
    out[at + i] += amp * static_cast<float>(env * y);
  }
}

// A piece set down: a small wooden block's few modes, struck softly, with a low knock.
std::vector<float> WoodClick() {
  std::vector<float> s(static_cast<size_t>(Frames(0.16)));
  const float a = 0.0008f;
  Partial(s, 0, 760, 1.0f, 0.028f, a);
  Partial(s, 0, 1690, 0.45f, 0.016f, a);
  Partial(s, 0, 2810, 0.22f, 0.010f, a);
  Partial(s, 0, 175, 0.7f, 0.022f, 0.002f);
  Noise noise(7);
  const int tap = Frames(0.004);  // the first touch of the surfaces
  for (int i = 0; i < tap; ++i)
    s[static_cast<size_t>(i)] += 0.25f * noise.Next() * (1.0f - static_cast<float>(i) / tap);
  LowPass(s, 5000);
  return s;
}

// A piece home: two bell notes a fifth apart, the second a little later and brighter.
std::vector<float> HomeChime() {
  std::vector<float> s(static_cast<size_t>(Frames(1.4)));
  const std::array<std::pair<double, float>, 2> notes{{{81, 0.0f}, {88, 0.085f}}};
  for (const auto& [midi, when] : notes) {
    const int at = Frames(when);
    const double f = MidiHz(midi);
    Partial(s, at, f, 1.0f, 0.35f, 0.002f);
    Partial(s, at, f * 2.0, 0.30f, 0.20f, 0.002f);
    Partial(s, at, f * 3.01, 0.12f, 0.10f, 0.002f);
    Partial(s, at, f * 4.2, 0.05f, 0.05f, 0.002f);
  }
  return s;
}

// Buttons and panels: a short bubble-like pop whose pitch springs upward.
std::vector<float> Pop() {
  std::vector<float> s(static_cast<size_t>(Frames(0.13)));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 360.0 + 620.0 * (1.0 - std::exp(-t / 0.012));
    phase += kTwoPi * hz / kRate;
    const double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.03);
    s[i] = static_cast<float>(env * (std::sin(phase) + 0.12 * std::sin(2 * phase)));
  }
  LowPass(s, 4000);
  return s;
}

// The victory: a rising C major arpeggio into a held chord, with a light sparkle on top.
std::vector<float> Fanfare() {
  std::vector<float> s(static_cast<size_t>(Frames(2.4)));
  const FmVoice brass{1.0f, 2.2f, 0.5f, 0.6f, 0.02f, 2.3};
  const std::array<int, 4> rise{72, 76, 79, 84};
  for (size_t i = 0; i < rise.size(); ++i)
    FmNote(s, Frames(0.11 * static_cast<double>(i)), rise[i], i == 3 ? 0.5f : 0.38f, brass);
  for (int note : {60, 64, 67}) FmNote(s, Frames(0.33), note, 0.26f, brass);
  const FmVoice bell{3.5f, 1.0f, 0.2f, 0.5f, 0.002f, 1.5};
  const std::array<int, 3> sparkle{88, 91, 96};
  for (size_t i = 0; i < sparkle.size(); ++i)
    FmNote(s, Frames(0.45 + 0.09 * static_cast<double>(i)), sparkle[i], 0.12f, bell);
  LowPass(s, 5500);
  return s;
}

std::vector<float> RenderEffect(SoundEffect effect) {
  std::vector<float> s;
  switch (effect) {
    case SoundEffect::DAT_PUZZLE_1:
      s = WoodClick();
      break;
    case SoundEffect::DAT_PUZZLE_2:
      s = HomeChime();
      break;
    case SoundEffect::POP_UP:
      s = Pop();
      break;
    case SoundEffect::VICTORY_SOUND:
      s = Fanfare();
      break;
  }
  // A short fade, so that no effect stops on a step.
  const size_t fade = std::min(s.size(), static_cast<size_t>(Frames(0.03)));
  for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
  engine::LoudnessMeter meter(1, kRate);
  meter.Add(s.data(), s.size());
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  Normalise(s, SafeGain(GameSounds::EffectLufs(effect), meter.MaxMomentary(), peak));
  return s;
}

constexpr std::array<MainMusic, 4> kTracks{MainMusic::THEME_SONG_1, MainMusic::THEME_SONG_2,
                                           MainMusic::THEME_SONG_3, MainMusic::THEME_SONG_4};
constexpr std::array<SoundEffect, 4> kEffects{SoundEffect::DAT_PUZZLE_1, SoundEffect::DAT_PUZZLE_2,
                                              SoundEffect::POP_UP, SoundEffect::VICTORY_SOUND};

}  // namespace

std::shared_ptr<engine::AudioClip> GameSounds::SynthesizeMusic(MainMusic track) {
  Workspace work;
  return engine::AudioClip::FromPcm(MainMusicName(track), RenderTrack(track, work), 2, kRate);
}

std::shared_ptr<engine::AudioClip> GameSounds::SynthesizeEffect(SoundEffect effect) {
  return engine::AudioClip::Create(SoundEffectName(effect), RenderEffect(effect), 1, kRate);
}

float GameSounds::EffectLufs(SoundEffect effect) {
  switch (effect) {
    case SoundEffect::DAT_PUZZLE_1:
      return -22.0f;  // the commonest sound: soft
    case SoundEffect::DAT_PUZZLE_2:
      return -17.0f;
    case SoundEffect::POP_UP:
      return -22.0f;
    case SoundEffect::VICTORY_SOUND:
      return -15.0f;
  }
  return -22.0f;
}

namespace {

// Making the four tracks takes a fifth of a second at every start: they are kept in the cache
// folder, in a folder named after the code that makes them.
std::string KeptTracksFolder() {
  if (engine::Application::cachePath.empty()) return "";
  return engine::Application::cachePath + "/music/" + GAME_SOUNDS_CODE_HASH;
}

// A kept track that is whole: the right layout and length, else none (it is made again).
std::shared_ptr<engine::AudioClip> LoadKeptTrack(const std::string& folder, MainMusic t) {
  if (folder.empty()) return nullptr;
  const std::string path = folder + "/" + MainMusicName(t) + ".wav";
  if (!engine::FileSystem::Exists(path)) return nullptr;
  auto clip = engine::AudioClip::Load(path);
  const double seconds = LoopSeconds(Plan(t));
  if (!clip || clip->channels() != 2 || clip->frequency() != kRate ||
      std::abs(clip->length() - seconds) > 1.0) {
    engine::Debug::LogWarning("[audio.kept-track-remade] " + path + " is not a whole track");
    return nullptr;
  }
  return clip;
}

}  // namespace

const std::vector<std::shared_ptr<engine::AudioClip>>& GameSounds::Music() {
  static const std::vector<std::shared_ptr<engine::AudioClip>> clips = [] {
    // Longest first, so that the workspace never has to grow.
    std::array<MainMusic, 4> order = kTracks;
    std::sort(order.begin(), order.end(),
              [](MainMusic a, MainMusic b) { return LoopSeconds(Plan(a)) > LoopSeconds(Plan(b)); });
    std::vector<std::shared_ptr<engine::AudioClip>> v(kTracks.size());
    Workspace work;
    const std::string kept = KeptTracksFolder();
    for (MainMusic t : order) {
      auto& clip = v[static_cast<size_t>(t)];
      clip = LoadKeptTrack(kept, t);
      if (clip) continue;
      clip = engine::AudioClip::FromPcm(MainMusicName(t), RenderTrack(t, work), 2, kRate);
      if (clip && !kept.empty() && engine::FileSystem::EnsureDirectory(kept))
        clip->SaveWav(kept + "/" + MainMusicName(t) + ".wav");
    }
    return v;
  }();
  return clips;
}

const std::vector<std::shared_ptr<engine::AudioClip>>& GameSounds::Effects() {
  static const std::vector<std::shared_ptr<engine::AudioClip>> clips = [] {
    std::vector<std::shared_ptr<engine::AudioClip>> v;
    for (SoundEffect e : kEffects) v.push_back(SynthesizeEffect(e));
    return v;
  }();
  return clips;
}
