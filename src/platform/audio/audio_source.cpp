#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/core/time.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Cloneable<AudioSource>(other),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      volume_(other.volume_) {}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  if (playing_) {
    Audio::Stop(voice_);
    playing_ = false;
  }
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Audio::SetVolume(voice_, volume_);
  DropEndedOneShots();
  for (const OneShot& s : oneShots_) Audio::SetVolume(s.voice, volume_ * s.scale);
}

void AudioSource::Play() {
  Audio::Stop(voice_);
  voice_ = {};
  playing_ = false;
  if (!clip_) return;
  playing_ = true;
  loopingNow_ = loop;
  startTime_ = Time::realtimeSinceStartup();
  voice_ = Audio::Play(*clip_, loopingNow_, volume_);
}

void AudioSource::Stop() {
  Audio::Stop(voice_);
  voice_ = {};
  playing_ = false;
  for (const OneShot& s : oneShots_) Audio::Stop(s.voice);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip) return;
  DropEndedOneShots();
  const float scale = std::clamp(volumeScale, 0.0f, 1.0f);
  const AudioVoice voice = Audio::Play(*clip, false, volume_ * scale);
  if (voice.channel >= 0) oneShots_.push_back({voice, scale, clip});
}

double AudioSource::Elapsed() const { return Time::realtimeSinceStartup() - startTime_; }

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip_ || clip_->samples() == 0) return false;
  return loopingNow_ || Elapsed() < clip_->length();
}

float AudioSource::time() const {
  if (!isPlaying()) return 0.0f;
  const double t = Elapsed();
  return static_cast<float>(loopingNow_ ? std::fmod(t, clip_->length()) : t);
}

void AudioSource::DropEndedOneShots() {
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](const OneShot& s) { return !Audio::IsPlaying(s.voice); }),
                  oneShots_.end());
}

void AudioSource::Start() {
  started_ = true;
  if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
  // Before the first frame Start does it.
  if (started_ && playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
