#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound held whole in memory as interleaved 16-bit PCM. A clip never changes after it is made,
// so any number of sources may play it at once. Clips exist without an audio device: its copy for
// the device is made when a clip is first played (Audio), and freed with the clip.
class AudioClip {
 public:
  // From interleaved samples in [-1, 1]; values outside are clipped. Null for channels outside
  // 1..8, a frequency outside 8000..192000 Hz, or a sample count that is not whole frames.
  static std::shared_ptr<AudioClip> Create(std::string name, const std::vector<float>& samples,
                                           int channels, int frequency);
  // From interleaved 16-bit samples; null as for Create.
  static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<int16_t> pcm,
                                            int channels, int frequency);
  // Decodes a WAV file (any encoding SDL reads) or an Ogg Vorbis file whole, told apart by their
  // contents. Null with the reason in *error when it cannot. The clip is named after the file.
  static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error = nullptr);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  ~AudioClip();

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames: samples per channel.
  int samples() const { return static_cast<int>(pcm_.size() / channels_); }
  // Seconds.
  float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
  const std::vector<int16_t>& pcm() const { return pcm_; }
  // Interleaved samples in [-1, 1) (from the 16-bit data).
  std::vector<float> GetData() const;

  // A 16-bit PCM WAV file, written whole to a temporary file and renamed over `path`.
  bool SaveWav(const std::string& path, std::string* error = nullptr) const;

 private:
  AudioClip(std::string name, std::vector<int16_t> pcm, int channels, int frequency);

  std::string name_;
  std::vector<int16_t> pcm_;
  int channels_;
  int frequency_;
};

}  // namespace engine
