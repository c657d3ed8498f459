#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/uncopied.h"

namespace engine {

class AudioClip;

// A player for one clip at a time, plus any number of overlapping one-shots. Its state (clip,
// volume, playing, time) is the same whether or not the device is open (Audio): without one
// nothing is heard and everything else goes on.
//
// Playback time follows the engine's unscaled clock (Time::realtimeSinceStartup), not the
// device: the desktop host keeps that clock with the wall clock, while in headless runs it
// advances 1/60 s a frame and the device (SDL's dummy driver) drifts apart, unheard.
class AudioSource : public Cloneable<AudioSource> {
 public:
  // A copy takes the settings (clip, volume, loop, playOnAwake), not what is sounding.

  bool loop = false;  // read by Play
  // Starts the clip on the source's first frame (after the scene wiring has set it up) and
  // whenever the source is enabled again after that.
  bool playOnAwake = false;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A different clip stops what the source is playing (its one-shots go on).
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  // Clamped to 0..1; applies at once to the clip and the one-shots still sounding.
  void SetVolume(float volume);

  // Plays the clip from the start (again, if it was playing). Nothing without a clip.
  void Play();
  // Stops the clip and the one-shots.
  void Stop();
  // Plays `clip` once at volume x volumeScale over whatever is sounding, keeping the clip alive
  // until it ends; the source's own clip and state are left alone.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

  // The clip is playing: until Stop when looping, else until its length has passed.
  bool isPlaying() const;
  // Seconds into the clip while playing (wrapped when looping), 0 otherwise.
  float time() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    AudioVoice voice;
    float scale;
    std::shared_ptr<AudioClip> clip;  // a clip freed while sounding would stop
  };
  double Elapsed() const;
  void DropEndedOneShots();

  struct Playback {
    bool playing = false;
    bool loopingNow = false;  // loop as it was at Play
    double startTime = 0;
    AudioVoice voice;
    std::vector<OneShot> oneShots;
    bool started = false;
  };

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  Uncopied<Playback> now_;  // what is sounding: a copy starts silent
};

}  // namespace engine
