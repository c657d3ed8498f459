/*
 * Turns sound files and sample lists into clips of interleaved 16-bit PCM, and clips back into
 * float samples or a WAV file. Load reads the whole file, picks a decoder by its first four bytes
 * and builds the clip from the decoded samples; Create and FromPcm build it from samples in
 * memory. Each of these routes passes ValidShape first, so a clip's channel count and frequency
 * are never zero and can be divided by.
 */
#include "platform/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/audio.h"
#include "platform/storage/file_system.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

constexpr int kMinFrequency = 8000;
constexpr int kMaxFrequency = 192000;
constexpr int kMaxChannelCount = 8;

// Must run before channels is used as a divisor: in Create and FromPcm a bad shape ends the ||
// early, so size % 0 is not evaluated.
bool ValidShape(int channels, int frequency) {
  return channels >= 1 && channels <= kMaxChannelCount && frequency >= kMinFrequency &&
         frequency <= kMaxFrequency;
}

int16_t ToPcm(float v) {
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767. The cast
  // cuts towards zero, so half a step is added first, away from zero: 0.5 becomes 16383.5, then
  // 16384.
  v = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(v < 0 ? v - 0.5f : v + 0.5f);  // rounded, halves away from 0
}

// Returns false so that a decoder can report and leave in one statement; a null error drops the
// reason.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Any WAV encoding SDL reads (PCM, float, ADPCM, mu-law), converted to 16-bit at its own rate.
bool DecodeWav(const std::string& bytes, std::vector<int16_t>& pcm, int& channels, int& frequency,
               std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec wav;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw, on failure too. The loaded buffer must be released with SDL_FreeWAV
  // on each way out after this.
  if (!SDL_LoadWAV_RW(rw, 1, &wav, &buffer, &length))
    return Fail(error, std::string("not a readable WAV: ") + SDL_GetError());
  channels = wav.channels;
  frequency = wav.freq;
  if (!ValidShape(channels, frequency)) {
    SDL_FreeWAV(buffer);
    return Fail(error, "unsupported WAV shape: " + std::to_string(channels) + " channels at " +
                           std::to_string(frequency) + " Hz");
  }
  SDL_AudioCVT cvt;
  // Channels and rate are the same on both sides, so the sample format may change but not the
  // number of frames.
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels,
                        wav.freq) < 0) {
    SDL_FreeWAV(buffer);
    return Fail(error, std::string("cannot convert WAV: ") + SDL_GetError());
  }
  // SDL converts in place and may need len_mult times the input on the way: 1000 bytes of 8-bit
  // sound end as 2000 bytes.
  std::vector<Uint8> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
    return Fail(error, std::string("cannot convert WAV: ") + SDL_GetError());
  // len_cvt is the size after a conversion; without one the data still has its loaded length.
  const size_t bytesOut = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
  const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels);
  // Dividing before multiplying drops a partial last frame: 1002 bytes of stereo give 250 frames,
  // so 500 samples, and 1000 bytes are copied.
  pcm.resize(bytesOut / frameBytes * channels);
  std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
  return true;
}

bool DecodeVorbis(const std::string& bytes, std::vector<int16_t>& pcm, int& channels,
                  int& frequency, std::string* error) {
  short* out = nullptr;
  // The result counts samples per channel and is negative on failure. The library allocates out
  // with malloc, hence std::free below.
  const int frames =
      stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()), &channels, &frequency, &out);
  if (frames < 0 || !out) return Fail(error, "not a readable Ogg Vorbis stream");
  if (!ValidShape(channels, frequency)) {
    std::free(out);
    return Fail(error, "unsupported Ogg Vorbis shape: " + std::to_string(channels) +
                           " channels at " + std::to_string(frequency) + " Hz");
  }
  pcm.assign(out, out + static_cast<size_t>(frames) * channels);
  std::free(out);
  return true;
}

// Writes the low byte first whatever the machine's own order: 44100 (0xAC44) in 2 bytes goes out
// as 44 AC.
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> pcm, int channels, int frequency)
    : name_(std::move(name)), pcm_(std::move(pcm)), channels_(channels), frequency_(frequency) {}

// Runs while pcm_ still exists, since the device's chunk may point straight into it. It also
// removes the cache entry keyed by this address, which a later clip could reuse.
AudioClip::~AudioClip() { Audio::ForgetClip(this); }

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, const std::vector<float>& samples,
                                             int channels, int frequency) {
  // An empty list passes as zero whole frames; Audio::Play answers such a clip with an empty
  // voice.
  if (!ValidShape(channels, frequency) || samples.size() % channels != 0) return nullptr;
  std::vector<int16_t> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(), ToPcm);
  return std::shared_ptr<AudioClip>(
      new AudioClip(std::move(name), std::move(pcm), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<int16_t> pcm,
                                              int channels, int frequency) {
  if (!ValidShape(channels, frequency) || pcm.size() % channels != 0) return nullptr;
  return std::shared_ptr<AudioClip>(
      new AudioClip(std::move(name), std::move(pcm), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
  std::string bytes, why;
  if (!FileSystem::ReadFile(path, bytes, &why)) {
    Fail(error, why);
    return nullptr;
  }
  std::vector<int16_t> pcm;
  int channels = 0, frequency = 0;
  bool ok = false;
  // For a file shorter than four bytes compare uses what there is, so it matches neither tag.
  if (bytes.compare(0, 4, "RIFF") == 0) {
    ok = DecodeWav(bytes, pcm, channels, frequency, &why);
  } else if (bytes.compare(0, 4, "OggS") == 0) {
    ok = DecodeVorbis(bytes, pcm, channels, frequency, &why);
  } else {
    why = "neither WAV nor Ogg Vorbis";
  }
  if (!ok) {
    Fail(error, path + ": " + why);
    return nullptr;
  }
  // The decoders have already checked the shape and return whole frames. The constructor is
  // private, which rules out make_shared.
  return std::shared_ptr<AudioClip>(new AudioClip(std::filesystem::path(path).stem().string(),
                                                  std::move(pcm), channels, frequency));
}

std::vector<float> AudioClip::GetData() const {
  std::vector<float> out(pcm_.size());
  // Divides by 32768 so that -32768 maps to exactly -1; a 1.0 given to Create therefore returns as
  // 32767/32768.
  std::transform(pcm_.begin(), pcm_.end(), out.begin(),
                 [](int16_t s) { return static_cast<float>(s) / 32768.0f; });
  return out;
}

bool AudioClip::SaveWav(const std::string& path, std::string* error) const {
  const uint32_t dataBytes = static_cast<uint32_t>(pcm_.size() * sizeof(int16_t));
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 bytes of the 44-byte header: one second of 44100 Hz stereo
  // has 176400 data bytes and writes 176436.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // integer PCM
  PutLe(out, static_cast<uint32_t>(channels_), 2);
  PutLe(out, static_cast<uint32_t>(frequency_), 4);
  PutLe(out, static_cast<uint32_t>(frequency_ * channels_ * 2), 4);
  PutLe(out, static_cast<uint32_t>(channels_ * 2), 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, dataBytes, 4);
  for (int16_t s : pcm_) PutLe(out, static_cast<uint16_t>(s), 2);
  return FileSystem::WriteFileAtomic(path, out, error);
}

}  // namespace engine
