/*
 * Drives an AudioSource component through a real Engine and checks its play state, position, clip
 * and volume. The fixture gives each test its own engine, steps it by hand in frames of a sixtieth
 * of a second, and reads the mixer's channels directly when it needs to know what sounds. Position
 * follows those stepped frames, so the timing checks need no real waiting. Audio itself is global,
 * which is why the tests stop what they start, and those that count or measure several sounds
 * first insist that the device opens.
 */
#include "platform/audio/audio_source.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/audio_test_support.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { UseDummyAudioDriver(); }
  // Passes the same step for both time arguments. Fifteen calls make 15/60 = 0.25 s of engine
  // time, however long they really take.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame, kFrame);
  }
  Ref<AudioSource> NewSource() { return GameObject::Create("player")->AddComponent<AudioSource>(); }
  // Volumes of the mixer channels sounding now, sorted.
  static std::vector<int> SoundingVolumes() {
    // A negative argument makes Mix_AllocateChannels and Mix_Volume report the current value
    // without changing it. Sorting lets a test compare volumes without knowing which channel each
    // sound was given.
    std::vector<int> v;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
    std::sort(v.begin(), v.end());
    return v;
  }

  Engine engine;
};

TEST_F(AudioSourceTest, TimeFollowsTheEngineClockAndLoopsWrap) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    Ref<AudioSource> s = NewSource();
    s->SetClip(Tone(0.5));
    s->loop = loop;
    s->Play();
    Frames(15);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    // Now 45 frames, or 0.75 s, have passed on a 0.5 s clip. The loop has wrapped once to 0.25 s,
    // while the single play has ended and its time is back at 0.
    Frames(30);
    EXPECT_EQ(s->isPlaying(), loop);
    EXPECT_NEAR(s->time(), loop ? 0.25f : 0.0f, 1e-4f);
    s->Play();  // again from the start
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
    s->Stop();
  }
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheSourceAlone) {
  // The count of 3 below needs a real device, because without one no voice is counted as playing.
  ASSERT_TRUE(Audio::Open());
  Ref<AudioSource> s = NewSource();
  auto music = Tone(2.0), pop = Tone(1.0, 1, 22050, 660);
  s->SetClip(music);
  s->loop = true;
  s->Play();
  Frames(6);
  s->PlayOneShot(pop);
  s->PlayOneShot(pop);
  EXPECT_EQ(s->clip(), music);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
  // The looping clip plus two plays of the same effect: a second one-shot does not replace the
  // first.
  EXPECT_EQ(Audio::playingCount(), 3);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Audio::playingCount(), 0) << "Stop ends the one-shots too";
}

TEST_F(AudioSourceTest, VolumeAppliesToWhatIsSoundingAndIsClamped) {
  ASSERT_TRUE(Audio::Open());
  Ref<AudioSource> s = NewSource();
  s->SetClip(Tone(2.0));
  s->SetVolume(0.5f);
  s->Play();
  s->PlayOneShot(Tone(2.0), 0.5f);  // a temporary clip: the source keeps it while it sounds
  // The mixer's full volume is 128. The clip plays at 0.5 * 128 = 64, and the one-shot multiplies
  // its own scale by the source's volume: 0.5 * 0.5 * 128 = 32.
  EXPECT_EQ(SoundingVolumes(), (std::vector<int>{32, 64}));
  s->SetVolume(1.0f);
  // The one-shot keeps its scale of 0.5 when the source's volume changes, so it goes to 64 while
  // the clip goes to 128.
  EXPECT_EQ(SoundingVolumes(), (std::vector<int>{64, 128}));
  s->SetVolume(4.0f);
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  s->SetVolume(-1.0f);
  EXPECT_FLOAT_EQ(s->volume(), 0.0f);
  EXPECT_EQ(SoundingVolumes(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(s->isPlaying()) << "silent is not stopped";
  s->Stop();
}

TEST_F(AudioSourceTest, ADifferentClipStopsTheSourceTheSameOneDoesNot) {
  Ref<AudioSource> s = NewSource();
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "nothing to play without a clip";
  auto a = Tone(1.0), b = Tone(1.0, 2, 44100, 550);
  s->SetClip(a);
  s->Play();
  Frames(3);
  s->SetClip(a);
  EXPECT_TRUE(s->isPlaying());
  s->SetClip(b);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Audio::playingCount(), 0);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->clip(), b);
  s->Stop();
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnTheFirstFrameAndEachReEnable) {
  Ref<AudioSource> s = NewSource();
  s->SetClip(Tone(1.0));
  s->loop = true;
  s->playOnAwake = true;
  // The source is already on its object when playOnAwake is set, so starting is left to the first
  // frame, once the clip and the loop flag are in place.
  EXPECT_FALSE(s->isPlaying()) << "the wiring comes first";
  Frames(1);
  EXPECT_TRUE(s->isPlaying());
  Frames(12);
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  // Twelve frames had played before the disable. Enabling starts the clip again from 0 and does
  // not resume at the old position.
  EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
  Destroy(s->gameObject());
  // The frame after Destroy lets the removal take effect; the Ref is then still used to ask for
  // the state.
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Audio::playingCount(), 0);
}

TEST_F(AudioSourceTest, CopiesTakeTheSettingsNotTheSound) {
  Ref<AudioSource> s = NewSource();
  auto clip = Tone(1.0);
  s->SetClip(clip);
  s->SetVolume(0.3f);
  s->loop = true;
  s->Play();
  Ref<GameObject> copy = Instantiate(s->gameObject());
  Ref<AudioSource> c = copy->GetComponent<AudioSource>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->clip(), clip);
  EXPECT_FLOAT_EQ(c->volume(), 0.3f);
  EXPECT_TRUE(c->loop);
  EXPECT_FALSE(c->isPlaying());
  // The copy has no voice of its own yet. If it had copied the original's voice handle, this Stop
  // would silence the original.
  c->Stop();
  EXPECT_TRUE(s->isPlaying()) << "stopping the copy leaves the original sounding";
  s->Stop();
}

TEST_F(AudioSourceTest, WithoutADeviceEverythingButTheSoundGoesOn) {
  LogCapture log;
  {
    // Declared before the source, so it is destroyed after it. The scope closes before the log is
    // counted.
    NoAudioDevice none;
    Ref<AudioSource> s = NewSource();
    s->SetClip(Tone(1.0));
    s->loop = true;
    s->SetVolume(0.4f);
    s->Play();
    s->PlayOneShot(Tone(0.2));
    Frames(30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    s->SetVolume(0.8f);
    EXPECT_FLOAT_EQ(s->volume(), 0.8f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
  }
  // Play and PlayOneShot both needed the device, yet its absence is logged just once. Calling
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(
      std::count_if(log.lines().begin(), log.lines().end(),
                    [](const std::string& l) { return l.rfind("[audio.unavailable] ", 0) == 0; }),
      1);
}

}  // namespace
}  // namespace engine
