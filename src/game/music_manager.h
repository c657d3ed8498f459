#pragma once

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "board/game_config.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/singleton.h"

namespace engine {
class AudioClip;
class Scene;
}  // namespace engine

// "THEME_SONG_1" ..., "DAT_PUZZLE_1" ...; "" for a value outside the enumeration.
const char* MainMusicName(MainMusic music);
const char* SoundEffectName(SoundEffect effect);

// The music and sound effects of both scenes, and the player's two switches, kept in the stored
// preferences "isMusicOn" and "isSFXOn" (1 on, 0 off; any other stored value counts as on; both
// are written as 1 when absent). The first manager created survives scene loads and, at its
// creation, switches the debug log off and sets the target frame rate to 60. A later one removes
// its object at creation, silently: its players never start.
//
// The players are the object's first audio source (music) and its second (effects), picked on
// the first frame, or by the first call that needs them if that comes sooner.
class MusicManager : public engine::Component {
 public:
  static engine::Ref<MusicManager> Instance() { return Registry::Instance(); }

  bool isSFXOn = false;
  bool isMusicOn = false;
  engine::Ref<engine::AudioSource> mainMusic;
  engine::Ref<engine::AudioSource> soundEffect;
  // Indexed by MainMusic and SoundEffect: a clip for every value.
  std::vector<std::shared_ptr<engine::AudioClip>> mainMusicArray;
  std::vector<std::shared_ptr<engine::AudioClip>> soundEffectArray;

  void Awake() override { OnInit(); }
  // Picks the players; volumes 1 or 0 from the stored switches.
  void Start() override;
  void OnDestroy() override;

  void OnInit();
  bool GetIsMuicOn() const { return isMusicOn; }
  bool GetIsSFXOn() const { return isSFXOn; }
  // On sets the music volume to 0.5 (a start with music on plays at 1), off to 0; stored at once.
  // The track keeps running either way.
  void SetMusic(bool _status);
  // On: effects volume 1; off: 0. Stored at once.
  void SetSFX(bool _status);
  // The track from its start, whether music is on or not (off: at volume 0).
  void PlayNewMainMusic(MainMusic _music);
  // Once, overlapping the effects still sounding. With effects off nothing is played or counted.
  void PlayNewSoundEffect(SoundEffect _sound);
  void SetVolumeMainMusic(float _amount);

  // What the state dump shows.
  // The track in the music player while it plays.
  std::optional<MainMusic> musicTrack() const;
  float musicVolume() const;
  float sfxVolume() const;
  // Effects played (heard or not: the device may be missing) since this manager was created.
  int effectsPlayed(SoundEffect effect) const;

 private:
  using Registry = engine::Singleton<MusicManager>;
  bool PickPlayers();

  std::array<int, 4> effectsPlayed_{};
};

// The manager's object as the menu scene holds it: the manager, the music player (looping, with
// THEME_SONG_1, starting on its own: no call starts the first menu music) and the effects player,
// with the game's own clips (GameSounds). In `scene`, or the active one.
engine::Ref<MusicManager> CreateMusicManagerObject(engine::Scene* scene = nullptr);

// The state dump's "audio": {"isMusicOn", "isSFXOn", "musicTrack" (a MainMusic name, or null),
// "musicVolume", "sfxVolume", "effectsPlayed": {SoundEffect name: count, for every name}}. Without
// a live manager: the stored switches, no track, volumes 0 and no effects.
nlohmann::json AudioStateJson();
