#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/debug.h"

namespace engine {

namespace {

constexpr int kInitialChannels = 32;
constexpr int kChunkFrames = 1024;  // about 23 ms: short enough for a click to feel immediate

// The device's copy of a clip. Clips already in the device's format are played from their own
// memory; others get a converted buffer.
struct DeviceChunk {
  Mix_Chunk* chunk = nullptr;
  std::vector<Uint8> converted;
};

struct State {
  bool tried = false;
  bool open = false;
  std::string reason;
  std::vector<uint64_t> channelSerial;  // serial of the voice started last on each channel
  uint64_t nextSerial = 1;              // never reset, so old handles stay ended after Close
  std::unordered_map<const AudioClip*, DeviceChunk> chunks;
};

// Never destroyed: clips held by static caches are freed after the statics of this file.
State& S() {
  static State* state = new State();
  return *state;
}

int ToMixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* ChunkFor(const AudioClip& clip) {
  State& s = S();
  auto found = s.chunks.find(&clip);
  if (found != s.chunks.end()) return found->second.chunk;
  if (clip.pcm().empty()) return nullptr;
  DeviceChunk entry;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.frequency(),
                        AUDIO_S16SYS, Audio::kChannels, Audio::kFrequency) < 0) {
    Debug::LogWarning("[audio.convert-failed] " + clip.name() + ": " + SDL_GetError());
    return nullptr;
  }
  const int bytes = static_cast<int>(clip.pcm().size() * sizeof(int16_t));
  Uint8* memory = nullptr;
  Uint32 length = 0;
  if (!cvt.needed) {
    // The mixer only reads a chunk's samples.
    memory = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.pcm().data()));
    length = static_cast<Uint32>(bytes);
  } else {
    entry.converted.resize(static_cast<size_t>(bytes) * std::max(1, cvt.len_mult));
    std::memcpy(entry.converted.data(), clip.pcm().data(), static_cast<size_t>(bytes));
    cvt.buf = entry.converted.data();
    cvt.len = bytes;
    if (SDL_ConvertAudio(&cvt) < 0) {
      Debug::LogWarning("[audio.convert-failed] " + clip.name() + ": " + SDL_GetError());
      return nullptr;
    }
    const int frameBytes = Audio::kChannels * static_cast<int>(sizeof(int16_t));
    entry.converted.resize(static_cast<size_t>(cvt.len_cvt / frameBytes * frameBytes));
    entry.converted.shrink_to_fit();
    memory = entry.converted.data();
    length = static_cast<Uint32>(entry.converted.size());
  }
  if (length == 0) return nullptr;
  entry.chunk = Mix_QuickLoad_RAW(memory, length);
  if (!entry.chunk) {
    Debug::LogWarning("[audio.convert-failed] " + clip.name() + ": " + Mix_GetError());
    return nullptr;
  }
  Mix_Chunk* chunk = entry.chunk;
  s.chunks.emplace(&clip, std::move(entry));
  return chunk;
}

// A channel with nothing sounding, growing the mixer when every one is busy; -1 at the limit.
int FreeChannel() {
  State& s = S();
  const int count = static_cast<int>(s.channelSerial.size());
  for (int ch = 0; ch < count; ++ch)
    if (!Mix_Playing(ch)) return ch;
  if (count >= Audio::kMaxChannels) return -1;
  const int grown = std::min(Audio::kMaxChannels, count * 2);
  Mix_AllocateChannels(grown);
  s.channelSerial.resize(static_cast<size_t>(grown), 0);
  return count;
}

bool Owns(const AudioVoice& voice) {
  State& s = S();
  return s.open && voice.channel >= 0 && voice.channel < static_cast<int>(s.channelSerial.size()) &&
         s.channelSerial[static_cast<size_t>(voice.channel)] == voice.serial;
}

}  // namespace

bool Audio::Open() {
  State& s = S();
  if (s.tried) return s.open;
  s.tried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    s.reason = std::string("no audio driver: ") + SDL_GetError();
  } else if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames, nullptr, 0) <
             0) {
    // Exactly our format (no changes allowed), so clips made at 44100 Hz stereo need no copy.
    s.reason = std::string("cannot open the audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    s.open = true;
  }
  if (!s.open) {
    Debug::LogWarning("[audio.unavailable] " + s.reason + "; the game runs on without sound");
    return false;
  }
  Mix_AllocateChannels(kInitialChannels);
  s.channelSerial.assign(kInitialChannels, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  Debug::Log("[audio.open] " + std::to_string(kFrequency) + " Hz, " + std::to_string(kChannels) +
             " channels, driver " + (driver ? driver : "?"));
  return true;
}

void Audio::Close() {
  State& s = S();
  if (s.open) {
    Mix_HaltChannel(-1);
    for (auto& [clip, entry] : s.chunks) Mix_FreeChunk(entry.chunk);
    s.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.open = false;
  s.tried = false;
  s.reason.clear();
  s.channelSerial.clear();
}

bool Audio::isAvailable() { return S().open; }

const std::string& Audio::unavailableReason() { return S().reason; }

AudioVoice Audio::Play(const AudioClip& clip, bool loop, float volume) {
  if (!Open()) return {};
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return {};
  const int channel = FreeChannel();
  if (channel < 0) return {};
  // Volume first: a channel keeps the volume of its last sound.
  Mix_Volume(channel, ToMixerVolume(volume));
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return {};
  State& s = S();
  const AudioVoice voice{channel, s.nextSerial++};
  s.channelSerial[static_cast<size_t>(channel)] = voice.serial;
  return voice;
}

bool Audio::IsPlaying(const AudioVoice& voice) {
  return Owns(voice) && Mix_Playing(voice.channel) != 0;
}

void Audio::SetVolume(const AudioVoice& voice, float volume) {
  if (IsPlaying(voice)) Mix_Volume(voice.channel, ToMixerVolume(volume));
}

void Audio::Stop(const AudioVoice& voice) {
  if (IsPlaying(voice)) Mix_HaltChannel(voice.channel);
}

int Audio::playingCount() { return S().open ? Mix_Playing(-1) : 0; }

void Audio::ForgetClip(const AudioClip* clip) {
  State& s = S();
  auto found = s.chunks.find(clip);
  if (found == s.chunks.end()) return;
  // Halts the channels still playing it before its memory goes.
  Mix_FreeChunk(found->second.chunk);
  s.chunks.erase(found);
}

}  // namespace engine
