/*
 * Keeps one background music player and one effects player in step with two stored on/off
 * switches, and reports their state as JSON. CreateMusicManagerObject builds the object and hands
 * it the clips; OnInit then loads the switches and claims the single instance, and Start applies
 * the volumes. Later calls reach the players through PickPlayers, which finds them by component
 * order. Music is silenced by volume and keeps running, while a switched-off effect is not
 * started.
 */
#include "game/music_manager.h"

#include <string>

#include "game/game_sounds.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/enum_names.h"
#include "platform/core/game_object.h"
#include "platform/storage/player_prefs.h"

namespace {

constexpr const char* kPrefMusic = "isMusicOn";
constexpr const char* kPrefSfx = "isSFXOn";
constexpr auto kMusicNames =
    engine::MakeEnumNames<MainMusic>({{MainMusic::THEME_SONG_1, "THEME_SONG_1"},
                                      {MainMusic::THEME_SONG_2, "THEME_SONG_2"},
                                      {MainMusic::THEME_SONG_3, "THEME_SONG_3"},
                                      {MainMusic::THEME_SONG_4, "THEME_SONG_4"}},
                                     "");
constexpr auto kEffectNames =
    engine::MakeEnumNames<SoundEffect>({{SoundEffect::DAT_PUZZLE_1, "DAT_PUZZLE_1"},
                                        {SoundEffect::DAT_PUZZLE_2, "DAT_PUZZLE_2"},
                                        {SoundEffect::POP_UP, "POP_UP"},
                                        {SoundEffect::VICTORY_SOUND, "VICTORY_SOUND"}},
                                       "");

// Reads a switch, writing 1 when the key is absent.
bool ReadSwitch(const char* key) {
  // Storing the default here means the later GetInt calls in Start, which pass no default, find a
  // value.
  if (!engine::PlayerPrefs::HasKey(key)) {
    engine::PlayerPrefs::SetInt(key, 1);
    return true;
  }
  return engine::PlayerPrefs::GetInt(key) != 0;
}

}  // namespace

const char* MainMusicName(MainMusic music) { return kMusicNames(music); }
const char* SoundEffectName(SoundEffect effect) { return kEffectNames(effect); }

void MusicManager::OnInit() {
  isSFXOn = ReadSwitch(kPrefSfx);
  isMusicOn = ReadSwitch(kPrefMusic);
  // A copy is gone at the end of this frame, before any first frame: its players never start.
  if (!Registry::Register(*this, engine::SingletonRule::FirstWins)) return;
  engine::DontDestroyOnLoad(gameObject());
  engine::Debug::SetLogEnabled(false);
  engine::Application::targetFrameRate = 60;
}

// Volumes come from the stored switches, not the fields. PickPlayers may fail, so each player is
// tested before use.
void MusicManager::Start() {
  PickPlayers();
  if (soundEffect) soundEffect->SetVolume(engine::PlayerPrefs::GetInt(kPrefSfx) != 0 ? 1.0f : 0.0f);
  if (mainMusic) mainMusic->SetVolume(engine::PlayerPrefs::GetInt(kPrefMusic) != 0 ? 1.0f : 0.0f);
}

void MusicManager::OnDestroy() { Registry::Unregister(*this); }

// Finds both players on first need, so callers need not wait for Start. Returns false and leaves
// both references as they were if there is no owner or fewer than two sources.
bool MusicManager::PickPlayers() {
  if (mainMusic && soundEffect) return true;
  if (!owner()) return false;
  auto sources = owner()->GetComponents<engine::AudioSource>();
  if (sources.size() < 2) return false;
  // Component order decides the roles: the first source added is music, the second effects.
  mainMusic = sources[0];
  soundEffect = sources[1];
  return true;
}

void MusicManager::SetMusic(bool _status) {
  isMusicOn = _status;
  // Only the volume changes, so the track keeps its place while silent. The switch is stored even
  // when no player is found.
  if (PickPlayers()) mainMusic->SetVolume(_status ? 0.5f : 0.0f);
  engine::PlayerPrefs::SetInt(kPrefMusic, _status ? 1 : 0);
}

void MusicManager::SetSFX(bool _status) {
  isSFXOn = _status;
  if (PickPlayers()) soundEffect->SetVolume(_status ? 1.0f : 0.0f);
  engine::PlayerPrefs::SetInt(kPrefSfx, _status ? 1 : 0);
}

// Does not look at isMusicOn: with music off the new track still starts, at whatever volume the
// player has.
void MusicManager::PlayNewMainMusic(MainMusic _music) {
  const auto i = static_cast<size_t>(_music);
  // The cast to size_t turns a negative value into a huge one, so this one comparison rejects both
  // ends of the range.
  if (i >= mainMusicArray.size() || !mainMusicArray[i]) {
    engine::Debug::LogError("[music.no-clip] no clip for music " + std::to_string(i));
    return;
  }
  if (!PickPlayers()) return;
  mainMusic->SetClip(mainMusicArray[i]);
  mainMusic->Play();
}

void MusicManager::PlayNewSoundEffect(SoundEffect _sound) {
  // Tested before the clip lookup, so a switched-off effect neither logs a missing clip nor counts
  // as played.
  if (!isSFXOn) return;
  const auto i = static_cast<size_t>(_sound);
  if (i >= soundEffectArray.size() || !soundEffectArray[i]) {
    engine::Debug::LogError("[music.no-clip] no clip for sound effect " + std::to_string(i));
    return;
  }
  if (!PickPlayers()) return;
  soundEffect->PlayOneShot(soundEffectArray[i]);
  // Reached only after the effect was handed to the player, so muted and failed requests are not
  // counted.
  if (i < effectsPlayed_.size()) ++effectsPlayed_[i];
}

// Changes the player only; the switch and its stored value stay as they are.
void MusicManager::SetVolumeMainMusic(float _amount) {
  if (PickPlayers()) mainMusic->SetVolume(_amount);
}

// Finds the track by comparing clip pointers, so the player must hold the same shared clip as the
// array. Muted music still counts as playing; a clip from elsewhere gives nullopt.
std::optional<MainMusic> MusicManager::musicTrack() const {
  if (!mainMusic || !mainMusic->isPlaying()) return std::nullopt;
  for (size_t i = 0; i < mainMusicArray.size(); ++i)
    if (mainMusicArray[i] == mainMusic->clip()) return static_cast<MainMusic>(i);
  return std::nullopt;
}

float MusicManager::musicVolume() const { return mainMusic ? mainMusic->volume() : 0.0f; }

float MusicManager::sfxVolume() const { return soundEffect ? soundEffect->volume() : 0.0f; }

int MusicManager::effectsPlayed(SoundEffect effect) const {
  const auto i = static_cast<size_t>(effect);
  return i < effectsPlayed_.size() ? effectsPlayed_[i] : 0;
}

engine::Ref<MusicManager> CreateMusicManagerObject(engine::Scene* scene) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("MusicManager", scene);
  // The manager first: its first frame sets the volumes before the music player starts.
  engine::Ref<MusicManager> manager = go->AddComponent<MusicManager>();
  engine::Ref<engine::AudioSource> music = go->AddComponent<engine::AudioSource>();
  music->SetClip(GameSounds::Music()[static_cast<size_t>(MainMusic::THEME_SONG_1)]);
  music->loop = true;
  music->playOnAwake = true;
  // This must stay the second source, because PickPlayers takes it for effects.
  go->AddComponent<engine::AudioSource>();
  manager->mainMusicArray = GameSounds::Music();
  manager->soundEffectArray = GameSounds::Effects();
  return manager;
}

nlohmann::json AudioStateJson() {
  const engine::Ref<MusicManager> m = MusicManager::Instance();
  nlohmann::json effects = nlohmann::json::object();
  // Filled before the manager is checked, so both results list the same effect names, with zeros
  // when there is no manager.
  for (size_t i = 0; i < kEffectNames.size(); ++i) {
    const auto effect = static_cast<SoundEffect>(i);
    effects[SoundEffectName(effect)] = m ? m->effectsPlayed(effect) : 0;
  }
  if (!m) {
    // Nothing plays; the switches are as stored (absent counts as on), and nothing is written.
    const auto stored = [](const char* key) { return engine::PlayerPrefs::GetInt(key, 1) != 0; };
    return {{"isMusicOn", stored(kPrefMusic)},
            {"isSFXOn", stored(kPrefSfx)},
            {"musicTrack", nullptr},
            {"musicVolume", 0.0},
            {"sfxVolume", 0.0},
            {"effectsPlayed", effects}};
  }
  const std::optional<MainMusic> track = m->musicTrack();
  return {{"isMusicOn", m->isMusicOn},
          {"isSFXOn", m->isSFXOn},
          {"musicTrack", track ? nlohmann::json(MainMusicName(*track)) : nlohmann::json(nullptr)},
          {"musicVolume", m->musicVolume()},
          {"sfxVolume", m->sfxVolume()},
          {"effectsPlayed", effects}};
}
