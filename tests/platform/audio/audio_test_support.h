#pragma once

#include <SDL.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"

namespace engine {

// Tests hear nothing: SDL's dummy driver, unless the environment chose one (ctest sets it too).
inline void UseDummyAudioDriver() { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }

// A device that really cannot be opened (an audio driver that does not exist), for the scope.
class NoAudioDevice {
 public:
  NoAudioDevice() {
    if (const char* d = ::getenv("SDL_AUDIODRIVER")) saved_ = d;
    Audio::Close();
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  }
  ~NoAudioDevice() {
    Audio::Close();
    if (saved_)
      ::setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    else
      ::unsetenv("SDL_AUDIODRIVER");
  }
  NoAudioDevice(const NoAudioDevice&) = delete;
  NoAudioDevice& operator=(const NoAudioDevice&) = delete;

 private:
  std::optional<std::string> saved_;
};

// A sine tone, interleaved, the same in every channel.
inline std::shared_ptr<AudioClip> Tone(double seconds, int channels = 2, int frequency = 44100,
                                       double hz = 440.0, float amplitude = 0.25f) {
  const size_t frames = static_cast<size_t>(std::lround(seconds * frequency));
  std::vector<float> s(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] =
          amplitude * static_cast<float>(std::sin(6.283185307179586 * hz * i / frequency));
  return AudioClip::Create("tone", s, channels, frequency);
}

// Waits in real time (the device's clock) until the condition holds; false after `seconds`.
template <class F>
bool WaitReal(F condition, double seconds = 2.0) {
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
  while (!condition()) {
    if (SDL_GetTicks64() > end) return false;
    SDL_Delay(5);
  }
  return true;
}

}  // namespace engine
