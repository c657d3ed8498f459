/*
 * Plays one main clip, plus overlapping one-shots, through Audio. Whether the main clip is
 * playing, and its position, come from the clock since Play and not from the device, so they read
 * the same without one. Voices serve to stop sounds and set their volume, and one-shots are
 * dropped once their voice has ended.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/core/time.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves its sound running.
  if (clip == clip_) return;
  if (now_->playing) {
    Audio::Stop(now_->voice);
    now_->playing = false;
  }
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Audio::SetVolume(now_->voice, volume_);
  DropEndedOneShots();
  // The source's volume multiplies the one-shot's own scale: 0.5 with a scale of 0.4 plays at 0.2.
  for (const OneShot& s : now_->oneShots) Audio::SetVolume(s.voice, volume_ * s.scale);
}

void AudioSource::Play() {
  Audio::Stop(now_->voice);
  now_->voice = {};
  now_->playing = false;
  if (!clip_) return;
  now_->playing = true;
  // Copied at the start, so changing loop later takes effect at the next Play.
  now_->loopingNow = loop;
  now_->startTime = Time::realtimeSinceStartup();
  now_->voice = Audio::Play(*clip_, now_->loopingNow, volume_);
}

void AudioSource::Stop() {
  Audio::Stop(now_->voice);
  now_->voice = {};
  now_->playing = false;
  for (const OneShot& s : now_->oneShots) Audio::Stop(s.voice);
  now_->oneShots.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip) return;
  DropEndedOneShots();
  const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
  const AudioVoice voice = Audio::Play(*clip, false, volume_ * scale);
  // An empty voice (no device or no free channel) leaves nothing to track.
  if (voice.channel >= 0) now_->oneShots.push_back({voice, scale, clip});
}

double AudioSource::Elapsed() const { return Time::realtimeSinceStartup() - now_->startTime; }

bool AudioSource::isPlaying() const {
  if (!now_->playing || !clip_ || clip_->samples() == 0) return false;
  return now_->loopingNow || Elapsed() < clip_->length();
}

float AudioSource::time() const {
  if (!isPlaying()) return 0.0f;
  const double t = Elapsed();
  // A looping 2 s clip reads 1 s after 5 s.
  return static_cast<float>(now_->loopingNow ? std::fmod(t, clip_->length()) : t);
}

void AudioSource::DropEndedOneShots() {
  now_->oneShots.erase(std::remove_if(now_->oneShots.begin(), now_->oneShots.end(),
                                      [](const OneShot& s) { return !Audio::IsPlaying(s.voice); }),
                       now_->oneShots.end());
}

void AudioSource::Start() {
  now_->started = true;
  if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
  // Before the first frame Start does it.
  if (now_->started && playOnAwake) Play();
}

// Stop clears the playing state, so enabling again starts from the beginning, and only with
// playOnAwake.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
