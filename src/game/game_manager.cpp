/*
 * Runs a board's play from scene start to victory: it prepares the background, music, target score
 * and coin display, counts the score up to the target, then pays and plays the victory sequence.
 * The coin balance lives in PlayerPrefs, not in a member, so a change reads it, adds with
 * clamping, writes it back and refreshes the label. OnInit has to run before the score is counted,
 * since it sets the target and the camera position the victory returns to. The board is saved
 * through puzzleManager on pause, on victory and on leaving.
 */
#include "game/game_manager.h"

#include <algorithm>
#include <climits>

#include "board/game_config.h"
#include "board/pass_information.h"
#include "board/puzzle_generator.h"
#include "controls/camera_control.h"
#include "controls/player_controller.h"
#include "data/data_manager.h"
#include "game/game_scene.h"
#include "game/music_manager.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/analytics_client.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/scene_geometry.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

using engine::Vector3;

void GameManager::Awake() { Registry::Register(*this, engine::SingletonRule::LastWins); }

void GameManager::OnDestroy() { Registry::Unregister(*this); }

// Matches exact piece counts, so a board of another size earns nothing. 64 pieces give 20, or 40
// with rotation; IncreaseCurrentScore then multiplies this by the configured coin reward.
int GameManager::BaseReward(int totalPieces, bool rotationMode) {
  int normal = 0;
  switch (totalPieces) {
    case 36:
      normal = 10;
      break;
    case 64:
      normal = 20;
      break;
    case 100:
      normal = 30;
      break;
    case 121:
      normal = 40;
      break;
    case 144:
      normal = 50;
      break;
    case 400:
      normal = 60;
      break;
    default:
      return 0;
  }
  return rotationMode ? normal * 2 : normal;
}

// Adds in 64 bits and clamps to the int range: 2,147,483,600 plus 100 stops at 2,147,483,647
// instead of overflowing. The lower bound is INT32_MIN, not zero, so 5 with a change of -8 gives
// -3.
int GameManager::AddCoins(int balance, int64_t change) {
  const int64_t sum = static_cast<int64_t>(balance) + change;
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void GameManager::OnInit() {
  FireBaseManager::LogScenePlayingGame();
  if (backgroundImage && !backgroundArray.empty()) {
    int index = engine::PlayerPrefs::GetInt(GameConfig::PREF_BACKGROUND, 0);
    // A stored index the picker never wrote (an older or edited file) shows the first one.
    if (index < 0 || index >= static_cast<int>(backgroundArray.size())) index = 0;
    backgroundImage->sprite = backgroundArray[index];
  }
  playerController = GetComponent<PlayerController>();
  cameraControl = GetComponent<CameraControl>();
  SetTotalScore();
  InitCoinText();
  const int track = engine::Random::Range(1, 4);
  if (auto mm = MusicManager::Instance()) {
    mm->PlayNewMainMusic(static_cast<MainMusic>(track));
    if (soundButtonImg) {
      soundButtonImg->sprite = mm->isMusicOn ? soundOn : soundOff;
      soundButtonImg->SetNativeSize();
    }
    if (musicButtonImg) {
      musicButtonImg->sprite = mm->isSFXOn ? musicOn : musicOff;
      musicButtonImg->SetNativeSize();
    }
  }
  // Remembered at the start because WinGameCour steps the camera back to this position.
  if (engine::Camera* cam = engine::Camera::main()) defaultCameraPos = cam->transform()->position();
}

void GameManager::Update() {
  if (auto ads = AdManager::Instance()) ads->OnShowBanner();
}

void GameManager::SetTotalScore() {
  auto pass = PassInformation::Instance();
  if (!pass) {
    totalScore = GameConfig::PUZZLE_TOTAL_DEFAULT;
    return;
  }
  const int rows = pass->GetPiecesRow();
  // The board is square: 6 rows make a target of 36, one of the counts BaseReward knows.
  totalScore = rows * pass->GetPiecesRow();
  engine::TexturePtr picture = pass->GetImagePreview();
  if (previewImage && picture) {
    // The preview is cut 1280 x 1280 at 100 pixels a unit; a smaller picture is shown whole at
    // the same size.
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = picture;
    sprite->width = static_cast<float>(std::min(1280, picture->width));
    sprite->height = static_cast<float>(std::min(1280, picture->height));
    // The width alone sets the scale and always spans 12.8 units: 640 pixels wide gives 50 pixels
    // a unit, and 640 / 50 is 12.8. The height follows the same scale, so 1280 x 640 shows as 12.8
    // x 6.4.
    sprite->pixelsPerUnit = 100.0f * sprite->width / 1280.0f;
    previewImage->sprite = sprite;
  }
}

void GameManager::OnApplicationPause(bool paused) {
  if (!paused) return;
  // Saving has to come before the flush; the other way round this save would not be covered by it.
  if (puzzleManager) puzzleManager->SaveFile();
  // A platform may end a paused app: the save is on the disk before the hook returns.
  if (auto dm = DataManager::Instance()) dm->FlushWrites(std::chrono::seconds(2));
}

void GameManager::IncreaseCurrentScore() {
  ++currentScore;
  // Tests for equality, so the win fires once, on the step that reaches the target; later calls
  // count past it and return here.
  if (currentScore != totalScore) return;
  int balance = engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0);
  const int base = BaseReward(totalScore, puzzleManager && puzzleManager->isRotatingMode);
  if (base > 0) {
    // Adding to zero serves as a clamp on the 64-bit product: a base of 20 at a coin reward of 3
    // wins 60. With a base of 0 the balance stays as it was, yet the victory still plays.
    const int won = AddCoins(0, static_cast<int64_t>(base) * FireBaseManager::GetCoinReward());
    balance = AddCoins(balance, won);
    if (coinTextWin) coinTextWin->text = std::to_string(won);
  }
  if (coinText) coinText->text = std::to_string(balance);
  // Stored before the sequence starts, so leaving the scene during the animation does not lose the
  // coins.
  engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, balance);
  StartRoutine(WinGameCour());
}

// Plays the victory without touching the score or paying coins; IncreaseCurrentScore is the path
// that pays.
void GameManager::StartCoroutineWinGame() { StartRoutine(WinGameCour()); }

// Spreads the victory over many frames. The board is saved before the first wait, so the save does
// not depend on the sequence reaching its end, and the object references are tested again after
// the waits.
engine::Routine GameManager::WinGameCour() {
  if (puzzleManager) puzzleManager->SaveFile();
  isVictoryRunning = true;
  // Bring the camera back, in fixed steps a frame.
  for (;;) {
    engine::Camera* cam = engine::Camera::main();
    // Losing the camera ends only this step; the rest of the victory goes on.
    if (!cam) break;
    engine::Transform* t = cam->transform();
    if (engine::Approximately(t->position(), defaultCameraPos) &&
        cam->orthographicSize == GameConfig::CAMERA_DEFUALT_ORTHOGRAPHIC)
      break;
    t->SetPosition(engine::MoveTowards(t->position(), defaultCameraPos, 0.05f));
    const float size = cam->orthographicSize, target = defaultOrthographicSize;
    // A step stops at the target instead of swinging around it: from 5.02 towards 5 it gives 5,
    // not 4.97. A full unit takes about 20 frames.
    cam->orthographicSize =
        size < target ? std::min(size + 0.05f, target) : std::max(size - 0.05f, target);
    co_await engine::NextFrame();
  }
  // The player's own preview fade gives way, and the button waits for this one as for its own:
  // a fade out running against it would hold the picture half shown and the victory with it.
  if (previewFade_) StopRoutine(previewFade_);
  isRunningPreviewEffect = true;
  ShowPreviewFade(true);
  if (previewImage) {
    // A named awaiter: GCC 12 mishandles temporaries with captures in a co_await expression.
    engine::WaitUntil shown{[p = previewImage] { return !p || p->color.a >= 1.0f; }};
    co_await shown;
  }
  co_await engine::WaitForSecondsRealtime(1.0);
  if (auto mm = MusicManager::Instance()) mm->PlayNewSoundEffect(SoundEffect::VICTORY_SOUND);
  if (victoryObject) victoryObject->SetActive(true);
  if (puzzleComplete) puzzleComplete->SetActive(true);
  co_await engine::WaitForSeconds(0.8);
  if (coinWinImage) FadeIn(coinWinImage, 1.0f);
  if (coinTextWin) FadeIn(coinTextWin);
  co_await engine::WaitForSeconds(2.0);
  if (coinWinImage) FadeOut(coinWinImage);
  if (coinTextWin) FadeOut(coinTextWin);
  if (victoryObject) ShrinkObject(victoryObject);
  isVictoryRunning = false;
  if (newGameScrollView) newGameScrollView->SetActive(true);
  // One side serves for both, the board being square: 6 columns are logged as "6 x 6".
  const std::string side = std::to_string(puzzleManager ? puzzleManager->GetColNumber() : 0);
  engine::AnalyticsClient::Default().LogEvent(GameConfig::FB_EVENT_COMPLETE_PUZZLE, "map_size",
                                              side + " x " + side);
}

void GameManager::BackToHome() {
  engine::PlayerPrefs::SetInt(
      GameConfig::PREF_BACK_TO_MENU_COUNT,
      engine::PlayerPrefs::GetInt(GameConfig::PREF_BACK_TO_MENU_COUNT, 0) + 1);
  // Saved while this scene's board is still at hand, before the menu is loaded.
  if (puzzleManager) puzzleManager->SaveFile();
  engine::SceneManager::LoadScene("MainMenu");
  if (auto mm = MusicManager::Instance()) mm->PlayNewMainMusic(MainMusic::THEME_SONG_1);
  if (auto ads = AdManager::Instance()) {
    if (ads->banner) ads->OnHideBanner();
    ads->RequestBanner();
  }
}

// Swaps the hint's price for the watch icon when the balance falls short: at a cost of 10, a
// balance of 9 shows the icon and 10 shows the price. Relies on hintCost, which InitCoinText sets.
void GameManager::ApplyHintButtonRule(int balance) {
  const bool short_ = balance < hintCost;
  if (textCoinAmount) textCoinAmount->SetActive(!short_);
  if (coinIcon) coinIcon->SetActive(!short_);
  if (watchIcon) watchIcon->SetActive(short_);
}

// Only hides what does not apply; the part that does apply keeps the state the scene gave it.
// ApplyHintButtonRule, in contrast, sets both ways after each later change.
void GameManager::InitCoinText() {
  hintCost = FireBaseManager::GetHintCost();
  const int balance = engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0);
  if (coinText) coinText->text = std::to_string(balance);
  if (balance < hintCost) {
    if (textCoinAmount) textCoinAmount->SetActive(false);
    if (coinIcon) coinIcon->SetActive(false);
  } else if (watchIcon) {
    watchIcon->SetActive(false);
  }
  // Filled in even when the price was just hidden, so that it is right once a later IncreaseCoin
  // shows it.
  if (textCoinAmount)
    if (auto label = textCoinAmount->GetComponentInChildren<engine::Text>(true))
      label->text = std::to_string(FireBaseManager::GetHintCost());
}

void GameManager::IncreaseCoin(int number) {
  const int balance = AddCoins(engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0), number);
  engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, balance);
  if (coinText) coinText->text = std::to_string(balance);
  ApplyHintButtonRule(balance);
}

void GameManager::DecreaseCoin(int number) {
  // Widened before the sign is turned, because negating the smallest int would overflow.
  const int balance = AddCoins(engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0),
                               -static_cast<int64_t>(number));
  engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, balance);
  if (coinText) coinText->text = std::to_string(balance);
  ApplyHintButtonRule(balance);
}
