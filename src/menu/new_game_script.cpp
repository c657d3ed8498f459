/*
 * Offers new puzzles from within a running board: a few pictures not yet saved are drawn from the
 * catalogue, shown as tiles, and the chosen one is carried to the next load of the game scene.
 * OnInit() draws the links and queues one thumbnail download per link, and a tile can be chosen
 * once its own download has set its flag. Choosing opens the difficulty panel and writes the link
 * into PassInformation, from which the full-size preview download reads it. StartButton() then
 * locks the panel through isLoadingProgress, fetches the preview again and starts the scene load,
 * whose callback can release the lock.
 */
#include "menu/new_game_script.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "board/game_config.h"
#include "board/pass_information.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "game/game_manager.h"
#include "game/music_manager.h"
#include "menu/difficult_selection_ui.h"
#include "menu/picture_scene_load.h"
#include "menu/thumbnail_download.h"
#include "platform/core/debug.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/net/image_loader.h"
#include "platform/services/analytics_client.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/raw_image.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

// Draws up to count different links from the first kDrawnPositions of the list, rebuilding the
// candidates before each draw. With links a, b, "", c, with b saved and count 3, the first draw
// picks between positions 0 and 3; if it takes c, the second can only take a, and the third finds
// nothing, so two links return. A link listed twice is twice as likely to be drawn, but comes out
// once.
std::vector<std::string> NewGameScript::DrawSuggestions(const std::vector<std::string>& links,
                                                        const std::vector<std::string>& saved,
                                                        int count) {
  const size_t end = std::min(links.size(), static_cast<size_t>(kDrawnPositions));
  std::vector<std::string> out;
  for (int n = 0; n < count; ++n) {
    // The positions a draw would keep: a link neither saved nor drawn already.
    std::vector<size_t> fits;
    for (size_t i = 0; i < end; ++i) {
      const std::string& link = links[i];
      if (link.empty()) continue;
      if (std::find(saved.begin(), saved.end(), link) != saved.end()) continue;
      if (std::find(out.begin(), out.end(), link) != out.end()) continue;
      fits.push_back(i);
    }
    // The result may be shorter than count; going on would index an empty list of candidates.
    if (fits.empty()) break;
    out.push_back(links[fits[engine::Random::Range(0, static_cast<int>(fits.size()))]]);
  }
  return out;
}

void NewGameScript::Start() { OnInit(); }

void NewGameScript::Update() {
  // Set again every frame, so the controls follow isLoadingProgress both when a start locks them
  // and when the lock is released.
  if (difficultyControls) difficultyControls->interactable = !isLoadingProgress;
  // A tile shows its own colour until its picture comes.
  for (const auto& raw : newGameRawImage)
    if (raw) raw->color.a = raw->texture ? 1.0f : 0.0f;
}

void NewGameScript::OnInit() {
  // A second run would queue the downloads again and create another hand-off object.
  if (initialized_) return;
  initialized_ = true;
  std::vector<std::string> links;
  if (auto catalogue = ImageLinkManager::Instance())
    for (const auto& l : catalogue->mainmenuLinkAsset.ImageLink) links.push_back(l.link);
  std::vector<std::string> saved;
  if (auto data = DataManager::Instance()) saved = data->imageLinkKeys;
  contentLink = DrawSuggestions(links, saved, kSuggestions);
  // Sized for all the tiles, not for the links drawn, so a tile without a link keeps false and
  // OpenNewGame() turns it down.
  isLoadingTextureDone.assign(kSuggestions, false);
  for (int i = 0; i < kSuggestions; ++i)
    if (suggestionTiles[i]) suggestionTiles[i]->SetActive(i < static_cast<int>(contentLink.size()));
  if (contentLink.size() < static_cast<size_t>(kSuggestions))
    engine::Debug::Log("[newgame.few-suggestions] only " + std::to_string(contentLink.size()) +
                       " pictures of the list have no board yet");

  // The coordinator is started on a queue that is still empty; the downloads are appended right
  // after, in tile order.
  queueRunning = StartRoutine(CoroutineCoordinator());
  for (int i = 0; i < static_cast<int>(contentLink.size()); ++i)
    coroutineQueue.push_back(LoadImageDavinci(i, [] {}));

  // The next board's hand-off: this board has read its own.
  auto hand = engine::GameObject::Create("PassInformation");
  auto pass = hand->AddComponent<PassInformation>();
  pass->difficultSelection = difficultSelectionScript;
}

engine::Routine NewGameScript::CoroutineCoordinator() { return RunOneAtATime(coroutineQueue); }

namespace {

void PlayPopUp() {
  if (auto music = MusicManager::Instance()) music->PlayNewSoundEffect(SoundEffect::POP_UP);
}

void SetSettingOpen(bool open) {
  if (auto gm = GameManager::Instance()) gm->isSettingOpen = open;
}

}  // namespace

// Fills one suggestion tile. Its flag is set only at the end, after the picture has come and
// action has run, so any early return leaves the tile unchoosable.
engine::Routine NewGameScript::LoadImageDavinci(int index, std::function<void()> action) {
  engine::Ref<engine::RawImage> target = newGameRawImage[index];
  if (!target || index >= static_cast<int>(contentLink.size())) co_return;
  auto answer = std::make_shared<ThumbnailAnswer>();
  co_await DownloadThumbnail(contentLink[index], target, thumbnailTimeoutSeconds, "newgame",
                             answer);
  if (!answer->picture) {
    // Not choosable; the ones after it still come. A failure shows the loader's failure picture.
    if (!answer->done)
      if (auto catalogue = ImageLinkManager::Instance())
        target->texture = catalogue->failedToLoadImage;
    co_return;
  }
  // A picture that came with practically no wait is held back 0.1 s before its tile becomes
  // choosable; one that took 0.5 s goes straight on.
  if (answer->waited < 0.001) co_await engine::WaitForSecondsRealtime(0.1);
  if (action) action();
  isLoadingTextureDone[index] = true;
  co_await engine::NextFrame();
}

void NewGameScript::OpenNewGame(int index) {
  if (index < 0 || index >= static_cast<int>(isLoadingTextureDone.size())) return;
  if (isLoadingTextureDone[index]) OpenCloseDiffcultSelection(index);
}

// A toggle: with the panel open it closes it, whatever the index, and with the panel closed it
// opens it for that tile. It does nothing once a start is under way.
void NewGameScript::OpenCloseDiffcultSelection(int index) {
  if (isLoadingProgress) return;
  PlayPopUp();
  if (!difficultSelectionPanel) return;
  auto pass = PassInformation::Instance();
  if (difficultSelectionPanel->activeSelf()) {
    difficultSelectionPanel->SetActive(false);
    // Closing takes back the choice, so the hand-off no longer marks a new or loaded game and
    // points at no slot.
    if (pass) {
      pass->isNewGame = false;
      pass->isLoad = false;
      pass->slotNumber = -1;
    }
    isLoadingTexture = false;
    SetSettingOpen(false);
    return;
  }
  if (index < 0 || index >= static_cast<int>(contentLink.size())) return;
  difficultSelectionPanel->SetActive(true);
  // The tile's thumbnail stands in the preview until the full-size picture arrives.
  if (difficultSelectionScript && newGameRawImage[index])
    difficultSelectionScript->ChangeImagePreview(*newGameRawImage[index]);
  // Must come before DownloadTexture(), whose routine takes the link from the hand-off and not
  // from the tile.
  if (pass) pass->contentLink = contentLink[index];
  DownloadTexture();
  SetSettingOpen(true);
}

// Stops a preview download still running before starting the next, so an earlier choice's picture
// can't land over a later one.
void NewGameScript::DownloadTexture() {
  if (queueDownload.running()) StopRoutine(queueDownload);
  queueDownload = StartRoutine(LoadImageDavinci());
}

// Ends with one of two flags set: isLoadingTexture, which here means the full-size picture is
// shown, or previewFailed_. Both are cleared first, so neither tells of an earlier download.
engine::Routine NewGameScript::LoadImageDavinci() {
  isLoadingTexture = false;
  previewFailed_ = false;
  auto pass = PassInformation::Instance();
  engine::Ref<engine::RawImage> preview =
      difficultSelectionScript ? difficultSelectionScript->imagePreview : nullptr;
  if (!pass || !preview) {
    previewFailed_ = true;
    co_return;
  }
  // A loader of this download's own, as in the menu: on the shared one it would end a
  // suggestion's download still under way, which would then count as shown without its picture.
  co_await LoadFullSizePreview(preview, pass->contentLink, [this](bool shown) {
    (shown ? isLoadingTexture : previewFailed_) = true;
    // Drops the handle as soon as the result is known, so a later DownloadTexture() has nothing to
    // stop.
    queueDownload = {};
  });
  if (isLoadingTexture) co_await engine::NextFrame();
}

void NewGameScript::StartButton() {
  // Keeps a second press from logging the start again and loading the scene twice.
  if (isLoadingProgress) return;
  auto pass = PassInformation::Instance();
  const int rows = difficultSelectionScript ? difficultSelectionScript->GetRowNumber() : 0;
  // Logged as a square board: 6 rows give "6 x 6", and a missing difficulty script gives "0 x 0".
  engine::AnalyticsClient::Default().LogEvent(GameConfig::FB_LEVEL_PIECES, "map_size",
                                              std::to_string(rows) + " x " + std::to_string(rows));
  if (pass) pass->SetRpwNumberIngame();
  FireBaseManager::LogEventGameMode(pass && pass->isRotatingGameMode ? "rotate_mode"
                                                                     : "normal_mode");
  FireBaseManager::LogClickStartButton();
  if (FireBaseManager::GetShowFullAdEnableCompleteGame())
    if (auto ads = AdManager::Instance()) ads->ShowInterstitial("start_game");
  // From here on both the panel toggle and this button return at once, until the scene load's
  // callback clears the flag.
  isLoadingProgress = true;
  if (loadingProgress) loadingProgress->SetActive(true);
  if (startImage) startImage->SetActive(false);
  // Runs even if the preview had already come, so the scene load goes by the outcome of a fresh
  // download.
  DownloadTexture();
  StartRoutine(LoadYourAsyncScene("Gameplay"));
}

engine::Routine NewGameScript::LoadYourAsyncScene(std::string _sceneName) {
  return LoadSceneWithPicture(std::move(_sceneName), DifficultyPanelSceneLoad(
                                                         difficultSelectionScript,
                                                         [this] { return PreviewDownloadFailed(); },
                                                         [this] {
                                                           // Undoes what StartButton() did to the panel: the
                                                           // lock goes, the progress display hides and the
                                                           // start image returns, so the player can press start
                                                           // again.
                                                           isLoadingProgress = false;
                                                           if (loadingProgress)
                                                             loadingProgress->SetActive(false);
                                                           if (startImage)
                                                             startImage->SetActive(true);
                                                         }));
}
