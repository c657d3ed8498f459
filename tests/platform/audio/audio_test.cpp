/*
 * Exercises the static Audio layer beneath the components: playing clips, handling voices, and
 * opening and closing the device. A voice is a handle that names a mixer channel but stays tied to
 * one sound, so it goes on reading as ended after the channel is reused. The fixture opens the
 * device for each test and stops each voice started through its Play helper. Sounds here run on
 * the device's own clock, so some tests wait in real time.
 */
#include "platform/audio/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_test_support.h"
#include "platform/core/debug.h"
#include "support/log_capture.h"

namespace engine {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver's name from the environment when it opens audio, so this has to come
    // before Open.
    UseDummyAudioDriver();
    ASSERT_TRUE(Audio::Open()) << Audio::unavailableReason();
  }
  // The device stays open from one test to the next, and a loop left running would show up in the
  // next test's playingCount. Voices that have already ended can be stopped again without effect.
  void TearDown() override {
    for (const AudioVoice& v : started) Audio::Stop(v);
  }
  // Only the handle is recorded. The caller must keep the clip alive for as long as it should
  // sound, since freeing a clip stops it.
  AudioVoice Play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume = 1.0f) {
    AudioVoice v = Audio::Play(*clip, loop, volume);
    started.push_back(v);
    return v;
  }
  std::vector<AudioVoice> started;
};

TEST_F(AudioTest, ALoopAndOverlappingEffectsSoundTogether) {
  auto music = Tone(0.5), effect = Tone(1.0, 1, 22050, 880);
  const int before = Audio::playingCount();
  AudioVoice loop = Play(music, true);
  std::vector<AudioVoice> effects{Play(effect, false), Play(effect, false), Play(effect, false)};
  EXPECT_EQ(Audio::playingCount(), before + 4);
  EXPECT_TRUE(Audio::IsPlaying(loop));
  for (const AudioVoice& v : effects) {
    EXPECT_TRUE(Audio::IsPlaying(v));
    EXPECT_NE(v.channel, loop.channel);
  }
  // The loop outlives its own length: it repeats until stopped.
  SDL_Delay(700);
  // 700 ms have passed: more than the loop's 500 ms, less than the effects' 1 s, so effects[0]
  // must still sound below.
  EXPECT_TRUE(Audio::IsPlaying(loop));
  Audio::Stop(loop);
  EXPECT_FALSE(Audio::IsPlaying(loop));
  EXPECT_TRUE(Audio::IsPlaying(effects[0]));
}

TEST_F(AudioTest, VolumeReachesTheMixerClamped) {
  auto clip = Tone(1.0);
  AudioVoice v = Play(clip, true, 0.5f);
  ASSERT_TRUE(Audio::IsPlaying(v));
  EXPECT_EQ(Mix_Volume(v.channel, -1), 64);
  Audio::SetVolume(v, 0.25f);
  EXPECT_EQ(Mix_Volume(v.channel, -1), 32);
  Audio::SetVolume(v, 3.0f);
  EXPECT_EQ(Mix_Volume(v.channel, -1), MIX_MAX_VOLUME);
  Audio::SetVolume(v, -1.0f);
  EXPECT_EQ(Mix_Volume(v.channel, -1), 0);
}

TEST_F(AudioTest, AnEndedVoiceNeverTouchesItsChannelsNextSound) {
  // Mono at 22050 Hz: converted for the stereo 44100 Hz device.
  auto blip = Tone(0.05, 1, 22050);
  AudioVoice first = Play(blip, false);
  ASSERT_TRUE(Audio::IsPlaying(first));
  ASSERT_TRUE(WaitReal([&] { return !Audio::IsPlaying(first); })) << "the blip never ended";
  auto tone = Tone(1.0);
  AudioVoice second = Play(tone, true);
  // Without the same channel the rest would prove nothing: the stale handle has to point at the
  // channel now used by the second sound.
  ASSERT_EQ(second.channel, first.channel) << "the freed channel is the first free one";
  Audio::Stop(first);
  Audio::SetVolume(first, 0.0f);
  EXPECT_TRUE(Audio::IsPlaying(second));
  EXPECT_EQ(Mix_Volume(second.channel, -1), MIX_MAX_VOLUME);
}

TEST_F(AudioTest, BusyChannelsGrowUpToTheLimit) {
  auto clip = Tone(2.0);
  const int before = Audio::playingCount();
  // Asks for five sounds more than there is room for. The clip lasts 2 s so that none should end
  // while the channels fill, and the last voice is one of the dropped ones.
  for (int i = before; i < Audio::kMaxChannels + 5; ++i) Play(clip, false);
  EXPECT_EQ(Audio::playingCount(), Audio::kMaxChannels);
  EXPECT_FALSE(Audio::IsPlaying(started.back())) << "past the limit a sound is dropped";
}

TEST_F(AudioTest, FreeingAClipStopsItsSound) {
  auto clip = Tone(1.0);
  AudioVoice v = Play(clip, true);
  ASSERT_TRUE(Audio::IsPlaying(v));
  // Drops the only reference, so the clip is destroyed here while its loop is sounding.
  clip.reset();
  EXPECT_FALSE(Audio::IsPlaying(v));
  EXPECT_FALSE(Mix_Playing(v.channel));
}

TEST_F(AudioTest, ClosingEndsEverySoundAndOpeningAgainWorks) {
  auto clip = Tone(1.0);
  AudioVoice old = Play(clip, true);
  Audio::Close();
  EXPECT_FALSE(Audio::isAvailable());
  EXPECT_FALSE(Audio::IsPlaying(old));
  ASSERT_TRUE(Audio::Open());
  EXPECT_FALSE(Audio::IsPlaying(old)) << "a handle from before stays ended";
  AudioVoice fresh = Play(clip, true);
  EXPECT_TRUE(Audio::IsPlaying(fresh));
  EXPECT_EQ(Audio::playingCount(), 1);
}

TEST(AudioUnavailableTest, NoDeviceGivesSilentVoicesAndOneLine) {
  LogCapture log;
  {
    NoAudioDevice none;
    auto clip = Tone(0.5);
    EXPECT_FALSE(Audio::Open());
    // A second failed try must not log again; the count after the scope expects one line for both.
    EXPECT_FALSE(Audio::Open());
    const AudioVoice v = Audio::Play(*clip, true, 1.0f);
    EXPECT_EQ(v.channel, -1);
    EXPECT_FALSE(Audio::IsPlaying(v));
    Audio::SetVolume(v, 0.5f);
    Audio::Stop(v);
    EXPECT_EQ(Audio::playingCount(), 0);
    EXPECT_FALSE(Audio::isAvailable());
    EXPECT_NE(Audio::unavailableReason().find("no audio driver"), std::string::npos)
        << Audio::unavailableReason();
  }
  int unavailable = 0;
  for (const auto& l : log.lines()) unavailable += l.rfind("[audio.unavailable] ", 0) == 0;
  EXPECT_EQ(unavailable, 1);
  // The scope has put the environment back, which may mean no driver is set at all. This call
  // fills in the dummy one only in that case.
  UseDummyAudioDriver();
  EXPECT_TRUE(Audio::Open()) << "the next try after Close opens the device again";
}

}  // namespace
}  // namespace engine
