#pragma once

#include <cstdint>
#include <string>

namespace engine {

class AudioClip;

// One sound started on the device: a mixer channel and the serial of that start, so a handle
// whose sound has ended (and whose channel went to another sound) reads as ended, never as the
// newcomer. The default handle is a sound that never sounded.
struct AudioVoice {
  int channel = -1;
  uint64_t serial = 0;
};

// The audio device, through SDL2_mixer: 44100 Hz, 16-bit stereo. Every sound has a mixer channel
// of its own (more are allocated when all are busy, up to kMaxChannels), so a looping track and
// overlapping effects play together. Main thread only; the mixing runs on SDL's audio thread.
//
// The device is opened once, on the first Open or the first sound. When it cannot be (no device,
// an unknown SDL_AUDIODRIVER) one line "[audio.unavailable] <reason>" is printed and every later
// call is silent: voices come back empty and sources keep their state, so the game runs the same.
// SDL_AUDIODRIVER=dummy gives a working device without sound hardware.
class Audio {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kMaxChannels = 128;

  // True when the device is open. Only the first call after start (or after Close) tries.
  static bool Open();
  // Stops every sound, frees the device copies of clips and closes the device; the next Open
  // tries again. Sources keep their state, as without a device: what they start next is heard.
  static void Close();
  static bool isAvailable();
  // Why the device could not be opened, or "".
  static const std::string& unavailableReason();

  // Starts the clip on a free channel at volume 0..1, looping without a gap when `loop`. Opens the
  // device if needed. An empty handle when there is no device or the clip cannot be made ready.
  // Careful: freeing the clip stops its sounds, so keep it for as long as it should be heard.
  static AudioVoice Play(const AudioClip& clip, bool loop, float volume);
  // The voice is still sounding (false for an empty handle or without a device).
  static bool IsPlaying(const AudioVoice& voice);
  static void SetVolume(const AudioVoice& voice, float volume);
  static void Stop(const AudioVoice& voice);
  // Channels sounding now.
  static int playingCount();

  // Frees the device copy of a clip (AudioClip's destructor).
  static void ForgetClip(const AudioClip* clip);
};

}  // namespace engine
