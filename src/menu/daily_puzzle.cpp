/*
 * Builds the calendar from today's date and fills its tiles from the catalogue's texture cache. A
 * tile whose cache entry is empty gets a placeholder and a queued load; the load later writes the
 * cache, shows the picture and marks the day choosable. A day's link ties it all together: it
 * names the picture to download, finds the saved progress and is handed on when the tile is
 * pressed. OnInit has to run first, since ResetCoroutine's refill and ReInitDaily do nothing on an
 * unbuilt page.
 */
#include "menu/daily_puzzle.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>

#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "menu/thumbnail_download.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/net/image_loader.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

// Accepts null, as the optional marks may be missing, and leaves an object already in the wanted
// state alone.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

engine::RectTransform* Rect(engine::Transform* t) {
  return dynamic_cast<engine::RectTransform*>(t);
}

void ScaleRect(engine::RectTransform* rt, float f) {
  if (!rt) return;
  // Read once before either axis changes, so both new sizes come from the old rect.
  const engine::Rect r = rt->rect();
  rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, r.width * f);
  rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, r.height * f);
}

engine::TexturePtr FailurePicture() {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue ? catalogue->failedToLoadImage : nullptr;
}

// Where day `index`'s picture comes from: the list, its cache and the position in both.
struct DaySource {
  // Both pointers stay null when no list has a link; `at` means nothing then.
  const std::vector<ImageLink>* links = nullptr;
  std::vector<engine::TexturePtr>* cache = nullptr;
  size_t at = 0;
};

DaySource SourceOf(int index) {
  auto catalogue = ImageLinkManager::Instance();
  if (!catalogue || index < 0) return {};
  const std::pair<ImageStruct*, std::vector<engine::TexturePtr>*> lists[] = {
      {&catalogue->thisMonthLinkAsset, &catalogue->thisMonthTextureContainer},
      {&catalogue->mainmenuLinkAsset, &catalogue->mainmenuTextureContainer}};
  for (const auto& [list, cache] : lists) {
    if (list->ImageLink.empty()) continue;
    // With 28 links, index 30 (the 31st) takes position 30 % 28 = 2, the third link. Skipping
    // empty lists above also keeps this from dividing by zero.
    return {&list->ImageLink, cache, static_cast<size_t>(index) % list->ImageLink.size()};
  }
  return {};
}

// The saved board's progress of a link, or -1.
int ProgressOf(const std::string& link) {
  auto data = DataManager::Instance();
  if (!data || link.empty()) return -1;
  const auto& keys = data->imageLinkKeys;
  const auto at = std::find(keys.begin(), keys.end(), link);
  if (at == keys.end()) return -1;
  // The keys and the save slots run in parallel: a link's position among the keys is its slot
  // number.
  const auto k = static_cast<size_t>(at - keys.begin());
  const auto& slots = data->saveFile.saveSlotList;
  return k < slots.size() ? slots[k].percentFinish : -1;
}

// The download's answer, written by the loader's callback while the routine still waits.
}  // namespace

std::string DailyPuzzle::DayLink(int index) {
  const DaySource s = SourceOf(index);
  return s.links ? (*s.links)[s.at].link : "";
}

std::string DailyPuzzle::Title(const engine::LocalDate& date) {
  std::string month = ImageLinkManager::GetMonthName(date.month);
  // The cast matters because toupper is undefined for a negative char.
  for (char& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return month + ", " + std::to_string(date.year);
}

engine::TexturePtr* DailyPuzzle::CacheEntry(int index) const {
  const DaySource s = SourceOf(index);
  if (!s.cache) return nullptr;
  // A cache made for another length of list is grown to it.
  if (s.cache->size() < s.links->size()) s.cache->resize(s.links->size());
  // Good only until the cache is next resized, so LoadImageDavinci asks for the entry again after
  // its wait instead of keeping the pointer.
  return &(*s.cache)[s.at];
}

// The order matters: ShowDate sets daysCount and ScaleItem sets childHeight, SizeContent uses both
// and makes the done list, and InitDailyItem writes into that list.
void DailyPuzzle::OnInit() {
  coroutineQueue.clear();
  built_ = true;
  ShowDate();
  ScaleItem();
  SizeContent();
  StopRoutine(queueRunning);
  queueRunning = StartRoutine(CoroutineCoordinator());
  // Taken before InitDailyItem, which may paint this label in the finished colour.
  if (!percentText.empty() && percentText[0]) defaultColor = percentText[0]->color;
  InitDailyItem();
}

void DailyPuzzle::ShowDate() {
  shownDate_ = engine::LocalClock::Today();
  if (dateText) dateText->text = Title(shownDate_);
  daysCount = std::min(shownDate_.day, TileCount());
  for (int i = 0; i < TileCount(); ++i) {
    Show(thisMonthGameObject[i], i < daysCount);
    // On the 15th with 31 tiles, daysCount is 15: tiles 0 to 14 show and tile 14 carries the mark.
    const bool today = i == daysCount - 1;
    if (i < static_cast<int>(todayMark.size())) Show(todayMark[i], today);
    if (thisMonthGameObject[i] && thisMonthGameObject[i]->transform()->childCount() > 0)
      if (auto number = thisMonthGameObject[i]
                            ->transform()
                            ->GetChild(0)
                            ->owner()
                            ->GetComponent<engine::Text>())
        number->color = today ? todayNumberColor : dayNumberColor;
  }
}

void DailyPuzzle::SizeContent() {
  // Rounds up to whole rows: 7 days give (7 + 2) / 3 = 3. With a childHeight of 160 the content is
  // then 160 / 1.6 + 160 * 3 = 580 high.
  const int rows = (daysCount + 2) / 3;
  isLoadingDoneContainer.assign(daysCount, false);
  if (auto* rt = contentScroll ? Rect(contentScroll->transform()) : nullptr)
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                  childHeight / 1.6f + childHeight * static_cast<float>(rows));
}

// Multiplies the present sizes, so every run scales again. That is why ReInitDaily leaves it out
// and only OnInit calls it.
void DailyPuzzle::ScaleItem() {
  if (thisMonthGameObject.empty() || !thisMonthGameObject[0]) return;
  const float r = CommonUltilities::GetRescaleRatio();
  const float y0 = thisMonthGameObject[0]->transform()->localPosition().y;
  int row = 0, c = 0;
  for (const auto& tile : thisMonthGameObject) {
    // Here c is 3 at tile 3, which opens row 1; it then restarts at 1, so tile 6 opens row 2. Null
    // tiles are counted too, which keeps the others in their rows.
    if (c == 3) ++row;
    if (tile) {
      engine::Transform* t = tile->transform();
      ScaleRect(Rect(t), r);
      const engine::Vector3 p = t->localPosition();
      t->SetLocalPosition({p.x, y0 + static_cast<float>(row) * -GameConfig::OFFSET_DAILY_Y * r, 0});
      // The last tile's scaled height is what remains for SizeContent.
      if (auto* rt = Rect(t)) childHeight = rt->rect().height;
      for (engine::Transform* child : t->children()) ScaleRect(Rect(child), r);
      if (t->childCount() > 0)
        if (auto label = t->GetChild(0)->owner()->GetComponent<engine::Text>())
          label->fontSize = static_cast<float>(static_cast<int>(r * label->fontSize));
    }
    c = c == 3 ? 1 : c + 1;
  }
}

void DailyPuzzle::SetLoading(int index, bool loading) {
  if (index >= 0 && index < static_cast<int>(loadingMark.size())) Show(loadingMark[index], loading);
}

void DailyPuzzle::ShowLabel(int index, bool on) {
  if (index < 0) return;
  if (index < static_cast<int>(percentText.size()) && percentText[index])
    Show(percentText[index]->gameObject(), on);
  if (index < static_cast<int>(percentBadge.size())) Show(percentBadge[index], on);
  // Switching off hides the check mark as well; switching on leaves it to ApplyProgress, which
  // knows the per cent.
  if (!on && index < static_cast<int>(finishedMark.size())) Show(finishedMark[index], false);
}

void DailyPuzzle::InitDailyItem() {
  for (int i = 0; i < daysCount; ++i) {
    ShowLabel(i, false);
    const engine::Ref<engine::RawImage> picture =
        i < static_cast<int>(thisMonthGameObjectRawImage.size()) ? thisMonthGameObjectRawImage[i]
                                                                 : nullptr;
    engine::TexturePtr* cached = CacheEntry(i);
    if (!cached) {
      // No list to take the day's picture from.
      if (picture) picture->texture = FailurePicture();
      SetLoading(i, false);
      continue;
    }
    if (!*cached) {
      // Not choosable until its picture shows.
      if (picture) picture->texture = imgNotLoadSprite;
      isLoadingDoneContainer[i] = false;
      SetLoading(i, true);
      // The empty action means nothing extra runs when the picture arrives.
      coroutineQueue.push_back(LoadImageDavinci(i, {}));
      continue;
    }
    if (picture) picture->texture = *cached;
    SetLoading(i, false);
    isLoadingDoneContainer[i] = true;
    ApplyProgress(i);
  }
}

void DailyPuzzle::ApplyProgress(int index) {
  if (index < 0 || index >= static_cast<int>(percentText.size()) || !percentText[index]) return;
  const int percent = ProgressOf(DayLink(index));
  const engine::Ref<engine::Text>& label = percentText[index];
  if (percent < 0) {
    ShowLabel(index, false);
    return;
  }
  label->text = std::to_string(percent) + "%";
  // Set both ways, as the label may still be in the finished colour from another date's board. A
  // saved board at 0 per cent still shows "0%"; only -1 hides the label.
  label->color = percent == 100 ? kFinishedColor : defaultColor;
  ShowLabel(index, true);
  if (index < static_cast<int>(finishedMark.size())) Show(finishedMark[index], percent == 100);
}

engine::Routine DailyPuzzle::CoroutineCoordinator() { return RunOneAtATime(coroutineQueue); }

engine::Routine DailyPuzzle::LoadImageDavinci(int index, std::function<void()> action) {
  auto answer = std::make_shared<ThumbnailAnswer>();
  co_await DownloadThumbnail(DayLink(index), tempImage, thumbnailTimeoutSeconds, "daily", answer);
  const double timer = answer->waited;
  const engine::TexturePtr failed = FailurePicture();
  // No picture in the answer means the failure picture takes its place, in the cache as well for
  // now.
  const engine::TexturePtr picture = answer->picture ? answer->picture : failed;
  engine::TexturePtr* cached = CacheEntry(index);
  if (cached) *cached = picture;
  if (timer < 0.001) co_await engine::WaitForSecondsRealtime(kInstantAnswerWait);
  if (index < static_cast<int>(thisMonthGameObjectRawImage.size()) &&
      thisMonthGameObjectRawImage[index])
    thisMonthGameObjectRawImage[index]->texture = picture;
  SetLoading(index, false);
  if (action) action();
  // Set after the texture, because DailyButton hands that image on. The size is checked since
  // ReInitDaily may have shortened the list during the wait: index 30 no longer fits once a new
  // month has one day.
  if (index < static_cast<int>(isLoadingDoneContainer.size())) isLoadingDoneContainer[index] = true;
  ApplyProgress(index);
  // Loaded again the next time the tiles are filled.
  cached = CacheEntry(index);
  // Only the cache entry is cleared; the tile keeps showing the failure picture.
  if (cached && *cached && *cached == failed) *cached = nullptr;
  co_await engine::NextFrame();
}

void DailyPuzzle::ResetCoroutine() {
  isFirstTime = false;
  // Before the page's first frame, which builds it and queues the loads itself.
  if (!built_) return;
  coroutineQueue.clear();
  StopRoutine(queueRunning);
  // A load stopped before its answer has left its cache entry empty, so InitDailyItem queues it
  // again, while pictures already cached are shown directly.
  queueRunning =
      isActiveAndEnabled() ? StartRoutine(CoroutineCoordinator()) : engine::RoutineHandle{};
  InitDailyItem();
}

void DailyPuzzle::ReInitDaily() {
  // Before the page's first frame there is nothing to redo: that frame reads the date.
  if (!built_) return;
  // The loads queued for the old date would come twice.
  coroutineQueue.clear();
  // Must come before SizeContent and InitDailyItem: the new daysCount sets the length of the done
  // list, which the fill then indexes. Unlike ResetCoroutine, this leaves the running coordinator
  // alone.
  ShowDate();
  SizeContent();
  InitDailyItem();
}

void DailyPuzzle::DailyButton(int index) {
  if (index < 0 || index >= daysCount || index >= static_cast<int>(isLoadingDoneContainer.size()))
    return;
  if (!isLoadingDoneContainer[index]) return;
  if (index >= static_cast<int>(thisMonthGameObjectRawImage.size()) ||
      !thisMonthGameObjectRawImage[index])
    return;
  const std::string link = DayLink(index);
  // Empty when neither list has a link, even if the tile shows the failure picture.
  if (link.empty()) return;
  if (onChoose) onChoose(*thisMonthGameObjectRawImage[index], link);
}

nlohmann::json DailyPuzzle::StateJson() const {
  nlohmann::json tiles = nlohmann::json::array();
  for (int i = 0; i < daysCount; ++i) {
    const std::string link = DayLink(i);
    const int percent = ProgressOf(link);
    tiles.push_back({{"day", i + 1},
                     {"link", link},
                     {"percent", percent >= 0 ? nlohmann::json(percent) : nlohmann::json()}});
  }
  // Read from the label when there is one, so the dump reports what the page shows.
  return {{"title", dateText ? dateText->text : Title(shownDate_)},
          {"month", shownDate_.month},
          {"year", shownDate_.year},
          {"tiles", std::move(tiles)}};
}
