/*
 * Checks how audio clips are built, saved and loaded, with 16-bit samples as the common form in
 * which every result is compared. Clips come from floats or 16-bit values in memory, or from files
 * in a temporary folder whose WAV bytes are assembled by hand, so no encoder is trusted to make
 * the input. One Ogg Vorbis tone is read from the source tree and judged by its pitch and peak,
 * since lossy coding rules out an exact match.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace engine {
namespace {

// Low byte first, as RIFF fields are stored: 44100 (0xAC44) in 4 bytes gives 44 AC 00 00.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

// A WAV file of the given encoding (1 integer PCM, 3 IEEE float) around raw sample bytes.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
  const int block = channels * bits / 8;
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  return "RIFF" + Le(36 + static_cast<uint32_t>(data.size()), 4) + "WAVEfmt " + Le(16, 4) +
         Le(format, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) + Le(block, 2) +
         Le(bits, 2) + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
}

TEST(AudioClipTest, SamplesAreRoundedToSixteenBitsAndClipped) {
  auto clip =
      AudioClip::Create("c", {0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f, -0.5f, 1e-5f}, 2, 22050);
  ASSERT_TRUE(clip);
  // Full scale is 32767 both ways, so -1 gives -32767; 0.5 gives 16383.5, which rounds away from
  // zero.
  EXPECT_EQ(clip->pcm(), (std::vector<int16_t>{0, 32767, -32767, 32767, -32767, 16384, -16384, 0}));
  // Counted per channel: 8 values over 2 channels.
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 22050.0f);
  EXPECT_NEAR(clip->GetData()[5], 0.5f, 1e-4f);
}

TEST(AudioClipTest, ShapesOutsideTheSupportedRangeAreRefused) {
  struct Case {
    int channels, frequency;
    size_t samples;
  };
  // Each case breaks one rule only; 9 channels get 9 samples, a whole frame, while 5 samples leave
  // a stereo frame half full.
  for (const Case& c : {Case{0, 44100, 4}, Case{9, 44100, 9}, Case{2, 7999, 4}, Case{2, 192001, 4},
                        Case{2, 44100, 5}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.frequency) + " Hz, " +
                 std::to_string(c.samples) + " samples");
    EXPECT_FALSE(AudioClip::Create("c", std::vector<float>(c.samples), c.channels, c.frequency));
    EXPECT_FALSE(AudioClip::FromPcm("c", std::vector<int16_t>(c.samples), c.channels, c.frequency));
  }
  EXPECT_TRUE(AudioClip::Create("empty", {}, 1, 8000));
}

TEST(AudioClipTest, SavedWavLoadsBackSampleForSample) {
  TempFolder dir;
  std::vector<int16_t> pcm;
  // 7919 is odd, so the 3000 values are all different and a swapped or lost sample shows; the
  // first is -32768.
  for (int i = 0; i < 3000; ++i) pcm.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
  auto clip = AudioClip::FromPcm("x", pcm, 3, 32000);
  ASSERT_TRUE(clip);
  std::string error;
  ASSERT_TRUE(clip->SaveWav(dir / "song.wav", &error)) << error;
  auto loaded = AudioClip::Load(dir / "song.wav", &error);
  ASSERT_TRUE(loaded) << error;
  // The name comes from the file, not from the clip that was saved.
  EXPECT_EQ(loaded->name(), "song");
  EXPECT_EQ(loaded->channels(), 3);
  EXPECT_EQ(loaded->frequency(), 32000);
  EXPECT_EQ(loaded->pcm(), pcm);
}

TEST(AudioClipTest, OtherWavEncodingsArriveAsSixteenBits) {
  TempFolder dir;
  // The explicit length keeps the leading zero byte, which would otherwise end the string.
  dir.Write("u8.wav", Wav(1, 1, 8000, 8, std::string("\x00\x80\xff", 3)));
  float floats[] = {0.5f, -0.25f, 1.0f, -1.0f};
  dir.Write("f32.wav", Wav(3, 2, 48000, 32,
                           std::string(reinterpret_cast<const char*>(floats), sizeof floats)));
  std::string error;
  auto u8 = AudioClip::Load(dir / "u8.wav", &error);
  ASSERT_TRUE(u8) << error;
  ASSERT_EQ(u8->pcm().size(), 3u);
  EXPECT_EQ(u8->pcm()[0], -32768);
  EXPECT_EQ(u8->pcm()[1], 0);
  // Unsigned 8-bit is centred on 128: (255 - 128) * 256 = 32512, within the tolerance.
  EXPECT_NEAR(u8->pcm()[2], 32511, 1);
  auto f32 = AudioClip::Load(dir / "f32.wav", &error);
  ASSERT_TRUE(f32) << error;
  ASSERT_EQ(f32->channels(), 2);
  EXPECT_EQ(f32->frequency(), 48000);
  ASSERT_EQ(f32->pcm().size(), 4u);
  const std::vector<int> want{16384, -8192, 32767, -32767};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(f32->pcm()[i], want[i], 1) << i;
}

TEST(AudioClipTest, OggVorbisDecodesToTheToneItHolds) {
  // 0.3 s of a 660 Hz sine at half scale, mono, 22050 Hz.
  std::string error;
  auto clip =
      AudioClip::Load(PUZZLE_SOURCE_DIR "/tests/platform/audio/data/tone_660hz.ogg", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "tone_660hz");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), 6615);
  const std::vector<float> s = clip->GetData();
  int crossings = 0;
  float peak = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    // Adds 1 at each change of sign; a sine has two per cycle, so 0.3 s at 660 Hz gives about 396.
    crossings += (s[i - 1] < 0) != (s[i] < 0);
    peak = std::max(peak, std::fabs(s[i]));
  }
  EXPECT_NEAR(crossings, 2 * 660 * 0.3, 4);
  EXPECT_NEAR(peak, 0.5f, 0.05f);
}

TEST(AudioClipTest, UnreadableFilesAreRefusedWithTheirReason) {
  TempFolder dir;
  dir.Write("text.wav", "hello, not a sound");
  // 30 bytes end inside the fmt chunk, 10 bytes into its 16.
  dir.Write("cut.wav", Wav(1, 2, 44100, 16, "").substr(0, 30));
  dir.Write("cut.ogg", std::string("OggS\0\x02", 6));
  for (const char* name : {"missing.wav", "text.wav", "cut.wav", "cut.ogg"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(AudioClip::Load(dir / name, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
