/*
 * Drives a real engine by hand, frame by frame, to check how the music manager ties its two
 * switches, its volumes and its stored settings together. The fixture supplies a dummy audio
 * driver and a temporary data folder, so a test starts without stored switches unless it writes
 * them itself. Most tests create a manager, run one frame, change something and then compare
 * several views of the result: the manager's own fields, the count of playing sounds, the stored
 * values read afresh and the JSON dump. Time moves only through the frames a test runs, so
 * playback positions can be worked out from frame counts.
 */
#include "game/music_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_sounds.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/storage/player_prefs.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using engine::Audio;
using engine::PlayerPrefs;

// At this length 30 frames make 0.5 s and 12 frames make 0.2 s; the expected playback times below
// rest on it.
constexpr double kFrame = 1.0 / 60.0;

class MusicManagerTest : public ::testing::Test {
 protected:
  // The path changes before the preferences are reset, so that the next read comes from the
  // temporary folder and not from values kept in memory.
  void SetUp() override {
    engine::UseDummyAudioDriver();
    savedPath_ = engine::Application::persistentDataPath;
    engine::Application::persistentDataPath = dir.path();
    PlayerPrefs::ResetForTests();
  }
  // The log switch, the frame rate and the data path are statics that outlive the fixture, and a
  // started manager changes the first two. They are put back here so that later tests don't
  // inherit them.
  void TearDown() override {
    engine.Shutdown();
    engine::Debug::SetLogEnabled(true);
    engine::Application::targetFrameRate = -1;
    engine::Application::persistentDataPath = savedPath_;
    PlayerPrefs::ResetForTests();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame, kFrame);
  }
  // The manager of the menu scene after its first frame.
  engine::Ref<MusicManager> Started() {
    engine::Ref<MusicManager> m = CreateMusicManagerObject();
    Frames(1);
    return m;
  }
  // What was stored, as the next process would read it.
  static int Stored(const char* key) {
    // Dropping the values in memory first makes the read show what was really saved. The default
    // of -100 tells a missing key from the stored values the tests use, 0 and -3 among them.
    PlayerPrefs::ResetForTests();
    return PlayerPrefs::GetInt(key, -100);
  }
  // Counts captured lines that begin with the id: rfind with position 0 can match only at the very
  // start of a line.
  int Lines(const std::string& id) const {
    return static_cast<int>(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [&](const std::string& l) { return l.rfind(id, 0) == 0; }));
  }

  engine::TempFolder dir;
  engine::Engine engine;
  engine::LogCapture log;

 private:
  std::string savedPath_;
};

TEST_F(MusicManagerTest, FirstRunStoresBothSwitchesOnAndPlaysTheMenuTrackAtFullVolume) {
  engine::Ref<MusicManager> m = Started();
  ASSERT_TRUE(m);
  EXPECT_EQ(MusicManager::Instance(), m);
  EXPECT_EQ(Stored("isMusicOn"), 1);
  EXPECT_EQ(Stored("isSFXOn"), 1);
  EXPECT_FALSE(engine::Debug::logEnabled());
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
  EXPECT_TRUE(m->mainMusic->isPlaying());
  // The one sound is the menu track; starting up plays no effect.
  EXPECT_EQ(Audio::playingCount(), 1);
  EXPECT_EQ(
      AudioStateJson(),
      nlohmann::json(
          {{"isMusicOn", true},
           {"isSFXOn", true},
           {"musicTrack", "THEME_SONG_1"},
           {"musicVolume", 1.0},
           {"sfxVolume", 1.0},
           {"effectsPlayed",
            {{"DAT_PUZZLE_1", 0}, {"DAT_PUZZLE_2", 0}, {"POP_UP", 0}, {"VICTORY_SOUND", 0}}}}));
}

TEST_F(MusicManagerTest, StoredSwitchesDecideTheStartingVolumesAndAnyNonZeroIsOn) {
  struct Case {
    int music, sfx;
  };
  // The pairs cross the switches so that one can't stand in for the other. With {7, 0} music
  // starts at volume 1 and effects at 0; with {0, -3} it is the other way round, since a negative
  // number counts as on too.
  for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{0, -3}, Case{1, 1}}) {
    SCOPED_TRACE("stored music " + std::to_string(c.music) + ", effects " + std::to_string(c.sfx));
    PlayerPrefs::SetInt("isMusicOn", c.music);
    PlayerPrefs::SetInt("isSFXOn", c.sfx);
    engine::Ref<MusicManager> m = Started();
    EXPECT_EQ(m->GetIsMuicOn(), c.music != 0);
    EXPECT_EQ(m->GetIsSFXOn(), c.sfx != 0);
    EXPECT_FLOAT_EQ(m->musicVolume(), c.music != 0 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(m->sfxVolume(), c.sfx != 0 ? 1.0f : 0.0f);
    EXPECT_EQ(Stored("isMusicOn"), c.music) << "an existing value is left as it is";
    // The engine lives on through the whole loop, so each round must remove its manager and run a
    // frame. Otherwise the next round would start beside a live first manager, whose later copies
    // are removed.
    engine::Destroy(m->gameObject());
    Frames(1);
    EXPECT_FALSE(MusicManager::Instance());
    // The dump still shows the switches, as stored.
    const nlohmann::json state = AudioStateJson();
    // With no manager alive the switches come from storage, while the track is null and the volume
    // 0 because nothing is there to play.
    EXPECT_EQ(state["isMusicOn"], c.music != 0);
    EXPECT_EQ(state["isSFXOn"], c.sfx != 0);
    EXPECT_TRUE(state["musicTrack"].is_null());
    EXPECT_EQ(state["musicVolume"], 0.0);
  }
}

TEST_F(MusicManagerTest, EffectsOffPlayNothingAndOnAgainTheButtonIsHeard) {
  engine::Ref<MusicManager> m = Started();
  // The menu track already sounds, so the effects are measured against this count and not against
  // zero.
  const int sounding = Audio::playingCount();
  m->SetSFX(false);
  EXPECT_FALSE(m->isSFXOn);
  EXPECT_EQ(Stored("isSFXOn"), 0);
  EXPECT_FLOAT_EQ(m->sfxVolume(), 0.0f);
  m->PlayNewSoundEffect(SoundEffect::POP_UP);
  EXPECT_EQ(Audio::playingCount(), sounding);
  // The tally counts effects that were played, not requests: a call while the switch is off leaves
  // it at 0.
  EXPECT_EQ(m->effectsPlayed(SoundEffect::POP_UP), 0);

  m->SetSFX(true);
  m->PlayNewSoundEffect(SoundEffect::POP_UP);
  m->PlayNewSoundEffect(SoundEffect::DAT_PUZZLE_1);
  m->PlayNewSoundEffect(SoundEffect::DAT_PUZZLE_1);
  EXPECT_EQ(Stored("isSFXOn"), 1);
  EXPECT_FLOAT_EQ(m->sfxVolume(), 1.0f);
  // No frame runs between the three calls, so none of the sounds can have ended: one POP_UP and
  // two DAT_PUZZLE_1 sound together with the music.
  EXPECT_EQ(Audio::playingCount(), sounding + 3) << "effects overlap";
  EXPECT_EQ(m->soundEffect->clip(), nullptr) << "one-shots leave the player's clip alone";
  EXPECT_EQ(AudioStateJson()["effectsPlayed"],
            nlohmann::json(
                {{"DAT_PUZZLE_1", 2}, {"DAT_PUZZLE_2", 0}, {"POP_UP", 1}, {"VICTORY_SOUND", 0}}));
}

TEST_F(MusicManagerTest, MusicOffKeepsTheTrackRunningSilentlyAndOnResumesItAtHalfVolume) {
  engine::Ref<MusicManager> m = Started();
  m->PlayNewMainMusic(MainMusic::THEME_SONG_3);
  Frames(30);
  m->SetMusic(false);
  EXPECT_FALSE(m->isMusicOn);
  EXPECT_EQ(Stored("isMusicOn"), 0);
  EXPECT_FLOAT_EQ(m->musicVolume(), 0.0f);
  Frames(60);
  EXPECT_EQ(m->musicTrack(), MainMusic::THEME_SONG_3);
  // 30 audible frames and 60 silent ones make 90 / 60 = 1.5 s, so the track's clock runs on while
  // it is muted.
  EXPECT_NEAR(m->mainMusic->time(), 1.5f, 1e-3f);
  EXPECT_EQ(Audio::playingCount(), 1);

  m->SetMusic(true);
  EXPECT_EQ(Stored("isMusicOn"), 1);
  // Switching music back on gives 0.5, not the 1.0 of a fresh start.
  EXPECT_FLOAT_EQ(m->musicVolume(), 0.5f);
  EXPECT_NEAR(m->mainMusic->time(), 1.5f, 1e-3f) << "where it was, not from the start";

  // A new track while music is off starts from its beginning, unheard.
  m->SetMusic(false);
  m->PlayNewMainMusic(MainMusic::THEME_SONG_2);
  EXPECT_EQ(AudioStateJson()["musicTrack"], "THEME_SONG_2");
  EXPECT_NEAR(m->mainMusic->time(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m->musicVolume(), 0.0f);
  // Setting the volume directly doesn't consult the switch: music is still off here, yet the
  // volume becomes 0.8.
  m->SetVolumeMainMusic(0.8f);
  EXPECT_FLOAT_EQ(m->musicVolume(), 0.8f);
}

TEST_F(MusicManagerTest, ALaterMenuLoadRemovesItsCopyAndTheFirstKeepsItsState) {
  // Every load of this scene creates another manager, which is what puts a second one beside the
  // first.
  engine::SceneManager::RegisterScene("MainMenu", [] { CreateMusicManagerObject(); });
  engine.LoadSceneNow("MainMenu");
  Frames(1);
  engine::Ref<MusicManager> first = MusicManager::Instance();
  ASSERT_TRUE(first);
  const engine::Ref<engine::AudioSource> player = first->mainMusic;
  // Music off and the fourth track differ from what a new manager starts with, so a copy that took
  // over would show in the checks below.
  first->SetMusic(false);
  first->PlayNewMainMusic(MainMusic::THEME_SONG_4);
  first->PlayNewSoundEffect(SoundEffect::DAT_PUZZLE_2);
  first->soundEffect->Stop();  // so that only music sounds below
  Frames(10);

  engine::SceneManager::LoadScene("MainMenu");
  Frames(3);
  EXPECT_EQ(MusicManager::Instance(), first);
  EXPECT_TRUE(first);
  EXPECT_EQ(first->mainMusic, player);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FALSE(first->isMusicOn);
  EXPECT_TRUE(first->isSFXOn);
  EXPECT_EQ(first->musicTrack(), MainMusic::THEME_SONG_4);
  // 10 frames before the load and 3 after it make 13 / 60 s: the track neither restarted nor
  // paused while the scene changed.
  EXPECT_NEAR(player->time(), 13.0f / 60.0f, 1e-3f);
  EXPECT_EQ(first->effectsPlayed(SoundEffect::DAT_PUZZLE_2), 1);
  int managers = 0;
  // Destroyed objects can still be in the engine's list, so they are skipped before the component
  // is looked up.
  for (const auto& go : engine.objects())
    if (!go->IsDestroyed() && go->GetComponent<MusicManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(Audio::playingCount(), 1) << "only the first manager's music";
}

TEST_F(MusicManagerTest, WithoutAnAudioDeviceTheGameBehavesTheSame) {
  // Must exist before the manager starts, so that its first track already meets the missing
  // device; it holds until the test ends.
  engine::NoAudioDevice none;
  engine::Ref<MusicManager> m = Started();
  m->PlayNewMainMusic(MainMusic::THEME_SONG_2);
  m->PlayNewSoundEffect(SoundEffect::VICTORY_SOUND);
  Frames(12);
  EXPECT_EQ(m->musicTrack(), MainMusic::THEME_SONG_2);
  // 12 frames at 1/60 s: the position follows the engine's frames even with no device to play the
  // sound.
  EXPECT_NEAR(m->mainMusic->time(), 0.2f, 1e-3f);
  m->SetMusic(false);
  m->SetMusic(true);
  EXPECT_FLOAT_EQ(m->musicVolume(), 0.5f);
  EXPECT_EQ(m->effectsPlayed(SoundEffect::VICTORY_SOUND), 1);
  // Track, volume and effect tally behave as usual, but no sound counts as playing.
  EXPECT_EQ(Audio::playingCount(), 0);
  EXPECT_EQ(Lines("[audio.unavailable] "), 1) << "said once, though the debug log is off";
}

TEST_F(MusicManagerTest, AnEnumerationValueWithoutAClipChangesNothing) {
  engine::Ref<MusicManager> m = Started();
  // Cutting the array to two entries leaves VICTORY_SOUND without a clip, and 9 below lies outside
  // the tracks. Each request is dropped with one log line, hence two lines at the end, and the
  // menu track stays current.
  m->soundEffectArray.resize(2);
  m->PlayNewSoundEffect(SoundEffect::VICTORY_SOUND);
  m->PlayNewMainMusic(static_cast<MainMusic>(9));
  EXPECT_EQ(m->effectsPlayed(SoundEffect::VICTORY_SOUND), 0);
  EXPECT_EQ(m->musicTrack(), MainMusic::THEME_SONG_1);
  EXPECT_EQ(Lines("[music.no-clip] "), 2);
}

TEST(MusicNames, EveryTrackAndEffectKeepsItsNameAndOthersAnswerEmpty) {
  struct Case {
    // Held as a string so that the comparison with the expected name is by content, not by
    // pointer.
    std::string got;
    const char* want;
  } cases[] = {
      {MainMusicName(MainMusic::THEME_SONG_1), "THEME_SONG_1"},
      {MainMusicName(MainMusic::THEME_SONG_2), "THEME_SONG_2"},
      {MainMusicName(MainMusic::THEME_SONG_3), "THEME_SONG_3"},
      {MainMusicName(MainMusic::THEME_SONG_4), "THEME_SONG_4"},
      {MainMusicName(static_cast<MainMusic>(4)), ""},
      {MainMusicName(static_cast<MainMusic>(-1)), ""},
      {SoundEffectName(SoundEffect::DAT_PUZZLE_1), "DAT_PUZZLE_1"},
      {SoundEffectName(SoundEffect::DAT_PUZZLE_2), "DAT_PUZZLE_2"},
      {SoundEffectName(SoundEffect::POP_UP), "POP_UP"},
      {SoundEffectName(SoundEffect::VICTORY_SOUND), "VICTORY_SOUND"},
      {SoundEffectName(static_cast<SoundEffect>(4)), ""},
  };
  // The values 4 and -1 lie just outside the named ones and must give an empty name.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
