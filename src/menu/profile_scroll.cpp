/*
 * Fills a two-column list with the saved boards of the selected tab and loads their pictures
 * through a queue. SetDataScroll resets the queue, the marks and the caches, then gives the
 * recycling list its row count; the list calls OnFill for a row that needs a view. OnFill takes a
 * picture from the tab's cache or has Enqueue add a LoadImageDavinci routine, whose completion
 * shows it through OnFillProfileImg. Rows and pictures are tied by position: picture p is half p %
 * 2 of row p / 2. The generation counter keeps a completion from before a rebuild away from the
 * list after it.
 */
#include "menu/profile_scroll.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "board/common_ultilities.h"
#include "board/pass_information.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "game/music_manager.h"
#include "menu/thumbnail_download.h"
#include "platform/core/debug.h"
#include "platform/net/image_loader.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/text.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

engine::TexturePtr FailurePicture() {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue ? catalogue->failedToLoadImage : nullptr;
}

// Static, so the reference GetSaveSlot returns stays valid when there is no data manager.
const std::vector<SaveSlot>& NoSlots() {
  static const std::vector<SaveSlot> none;
  return none;
}

// The download's answer, written by the loader's callback while the routine still waits.
// Whether the rect meets the other rect on screen.
bool Meets(const engine::RectTransform& a, const engine::RectTransform& b) {
  engine::Vector3 ca[4], cb[4];
  a.GetWorldCorners(ca);
  b.GetWorldCorners(cb);
  // The lowest and highest of all four corners are taken, so neither the corners' order nor a
  // rotated rect matters.
  auto lo = [](const engine::Vector3* c, int axis) {
    return std::min({c[0][axis], c[1][axis], c[2][axis], c[3][axis]});
  };
  auto hi = [](const engine::Vector3* c, int axis) {
    return std::max({c[0][axis], c[1][axis], c[2][axis], c[3][axis]});
  };
  // Touching edges do not meet: a tile from 0 to 100 is off a viewport that begins at 100.
  for (int axis = 0; axis < 2; ++axis)
    if (hi(ca, axis) <= lo(cb, axis) || hi(cb, axis) <= lo(ca, axis)) return false;
  return true;
}

}  // namespace

void ProfileScroll::Awake() {
  if (!infiniteScroll) infiniteScroll = GetComponent<engine::RecyclingList>();
  SizeCaches();
  if (!infiniteScroll) return;
  // The list keeps these callbacks, so they hold a weak pointer: a strong one would keep this
  // component alive for as long as the list has them.
  std::weak_ptr<ProfileScroll> self = std::static_pointer_cast<ProfileScroll>(shared_from_this());
  infiniteScroll->SetRowHeightCallback([self](int index) {
    auto list = self.lock();
    return list ? list->onHeight(index) : 1;
  });
  infiniteScroll->SetFillCallback([self](int index, engine::GameObject& item) {
    if (auto list = self.lock(); list && !list->IsDestroyed()) list->OnFill(index, item);
  });
}

void ProfileScroll::Start() {
  // The page's button has just filled the in-progress tab: again would only ask for its
  // pictures twice.
  if (!shown() || !isIncompletedMode) SetDataScroll(true);
  if (auto pass = PassInformation::Instance()) pass->isIncompletedMode = true;
  // Both tab buttons take their colours from this reading: as it is for the chosen label, at half
  // alpha for the others. Until then brownColor is white.
  if (inprogressText) brownColor = inprogressText->color;
}

// The result refers to the data manager's own vector, so do not use it after a wait in a routine,
// when the save file may have been read again.
const std::vector<SaveSlot>& ProfileScroll::GetSaveSlot() const {
  auto data = DataManager::Instance();
  if (!data) return NoSlots();
  return isIncompletedMode ? data->inCompletedLink : data->completedLink;
}

std::vector<engine::TexturePtr>& ProfileScroll::GetImageLink() {
  return isIncompletedMode ? inCompletedTexture : completedTexture;
}

void ProfileScroll::SizeCaches() {
  auto data = DataManager::Instance();
  const std::pair<const std::vector<SaveSlot>*,
                  std::pair<std::vector<engine::TexturePtr>*, std::vector<std::string>*>>
      tabs[] = {
          {data ? &data->inCompletedLink : &NoSlots(), {&inCompletedTexture, &inCompletedLinks_}},
          {data ? &data->completedLink : &NoSlots(), {&completedTexture, &completedLinks_}}};
  for (const auto& [slots, cache] : tabs) {
    auto& [pictures, links] = cache;
    pictures->resize(slots->size());
    links->resize(slots->size());
    for (size_t i = 0; i < slots->size(); ++i) {
      // Links are compared by position. If slots A, B become C, A, B, all three positions differ,
      // so the pictures of A and B are dropped and loaded again although the boards only moved.
      if ((*links)[i] == (*slots)[i].imageLink) continue;
      (*links)[i] = (*slots)[i].imageLink;
      (*pictures)[i] = nullptr;
    }
  }
}

void ProfileScroll::ShowEmpty(bool empty) {
  Show(emptyText, empty);
  if (emptyLabel) emptyLabel->text = isIncompletedMode ? kEmptyInProgress : kEmptyFinished;
}

void ProfileScroll::SetDataScroll(bool _isCompleted) {
  // Set before anything else, because the slot list, the cache, the empty text and the mark below
  // are all chosen by it.
  isIncompletedMode = _isCompleted;
  if (infiniteScroll) infiniteScroll->RecycleAll();
  // The save file may have been read again since the last rebuild.
  SizeCaches();
  // Even into an empty tab: no download of the other tab goes on behind it.
  ++generation_;
  coroutineQueue.clear();
  StopRoutine(queueRunning);
  queueRunning = {};
  filled_.clear();
  // Must be emptied together with the queue: a mark left behind would make OnFill show a spinner
  // for a download that is no longer queued.
  pending_.clear();
  currentIndexLoad = 0;
  auto catalogue = ImageLinkManager::Instance();
  if (catalogue && catalogue->imageLoad) catalogue->imageLoad->ClearSuccess();
  const int n = static_cast<int>(GetSaveSlot().size());
  ShowEmpty(n == 0);
  // OnFillProfileImg puts this sprite on the rows, so it has to match the tab before any row is
  // filled.
  imgFill = isIncompletedMode ? imgNotTick : imgTick;
  if (n > 0 && isActiveAndEnabled()) queueRunning = StartRoutine(CoroutineCoordinator());
  if (!infiniteScroll) return;
  infiniteScroll->ScrollToTop();
  // Rounds up so that an odd last board gets a row: 5 boards make 3 rows, 4 make 2. It comes last
  // so that what OnFill reads is ready.
  infiniteScroll->SetRowCount((n + 1) / 2);
}

// The same height for every row, cut to a whole number: 300 at a ratio of 1.015 gives 304.
int ProfileScroll::onHeight(int) {
  return static_cast<int>(static_cast<float>(height) * CommonUltilities::GetRescaleRatio());
}

void ProfileScroll::OnFill(int index, engine::GameObject& item) {
  auto view = item.GetComponent<PuzzleItem>();
  const auto& slots = GetSaveSlot();
  const int n = static_cast<int>(slots.size());
  // `index` is a row, not a board. With 5 boards row 2 starts at board 4 and is filled, while row
  // 3 would start at 6 and is refused.
  if (!view || index < 0 || 2 * index >= n) return;
  view->isFinished = !isIncompletedMode;
  view->currentIndex = index;
  view->isContinue = true;
  const std::string base = "PuzzleItem(" + std::to_string(index) + ")";
  // StateJson reports these names, so they have to follow the row whenever a view is reused.
  if (view->imgObject1) view->imgObject1->name = base + ".left";
  if (view->imgObject2) view->imgObject2->name = base + ".right";
  // Wired once per view and kept when it is reused. The list's own onContinue is looked up at the
  // press, so it may be set after the rows are filled.
  if (!view->onContinue) {
    std::weak_ptr<ProfileScroll> self = std::static_pointer_cast<ProfileScroll>(shared_from_this());
    view->onContinue = [self](engine::RawImage& picture, int rowNumber, bool finished) {
      auto list = self.lock();
      if (list && !list->IsDestroyed() && list->onContinue)
        list->onContinue(picture, rowNumber, finished);
    };
  }
  // False in the last row of an odd count: with 5 boards, row 2 has board 4 on the left and its
  // right half is hidden.
  const bool right = 2 * index + 1 < n;
  if (right) {
    const SaveSlot& s = slots[2 * index + 1];
    view->assetLinkTwo = s.imageLink;
    view->slotSaveIndex2 = s.slotIndex;
    view->rowNumber2 = s.rowNumber;
  }
  view->SetActiveImg(right, 1);
  const SaveSlot& s = slots[2 * index];
  view->assetLinkOne = s.imageLink;
  view->slotSaveIndex1 = s.slotIndex;
  view->rowNumber1 = s.rowNumber;
  // A reused view shows none of its last row's marks.
  view->SetOffActivePercentPartOne();
  view->SetOffActivePercentPartTwo();
  view->SetLoading(0, false);
  view->SetLoading(1, false);
  // This also clears the view's two done flags, so a reused half ignores presses until its own
  // picture has come.
  view->OnFillCategories(imgNotLoadSprite, imgNotLoadSprite);

  if (index >= static_cast<int>(filled_.size())) filled_.resize(index + 1, false);
  filled_[index] = true;
  currentIndexLoad = std::max(currentIndexLoad, index);
  const auto& cache = GetImageLink();
  for (int half = 0; half < (right ? 2 : 1); ++half) {
    const int p = 2 * index + half;
    if (p < static_cast<int>(cache.size()) && cache[p]) {
      OnFillProfileImg(*view, p, half == 0);
    } else if (p < static_cast<int>(pending_.size()) && pending_[p]) {
      view->SetLoading(half, true);  // asked for earlier, still on its way
    } else {
      Enqueue(*view, half, p);
    }
  }
}

void ProfileScroll::Enqueue(PuzzleItem& view, int half, int index) {
  if (index >= static_cast<int>(pending_.size())) pending_.resize(index + 1, false);
  // Marked at once, so that filling the same row again before the answer does not queue the
  // picture twice.
  pending_[index] = true;
  view.SetLoading(half, true);
  std::weak_ptr<ProfileScroll> self = std::static_pointer_cast<ProfileScroll>(shared_from_this());
  // The view may be gone by the time the queue reaches this picture, so the completion holds a
  // reference it can test.
  engine::Ref<PuzzleItem> target = engine::RefTo(&view);
  const unsigned generation = generation_;
  coroutineQueue.push_back(LoadImageDavinci(index, [self, target, half, index, generation] {
    auto list = self.lock();
    if (!list || list->IsDestroyed() || list->generation_ != generation || !target) return;
    list->OnFillProfileImg(*target, index, half == 0);
  }));
}

// Picture 4 belongs to the left half of row 2. If the view has moved on to row 7, whose left half
// is 14, nothing is shown; the picture stays in the cache, and OnFill takes it from there when row
// 2 comes back.
void ProfileScroll::OnFillProfileImg(PuzzleItem& item, int index, bool isOne) {
  const auto& cache = GetImageLink();
  const auto& slots = GetSaveSlot();
  if (index < 0 || index >= static_cast<int>(cache.size()) ||
      index >= static_cast<int>(slots.size()))
    return;
  const engine::TexturePtr& picture = cache[index];
  const int half = isOne ? 0 : 1;
  // Nothing for a picture not there, or a view gone on to another row.
  if (!picture || 2 * item.currentIndex + half != index) return;
  if (isOne)
    item.onFillOne(picture, index);
  else
    item.onFillTwo(picture, index);
  // The failure picture comes this way too, so a failed download also ends the spinner.
  item.SetLoading(half, false);
  if (isOne)
    item.OnFillProfileOne(slots[index].percentFinish, imgFill);
  else
    item.OnFillProfileTwo(slots[index].percentFinish, imgFill);
}

engine::Routine ProfileScroll::CoroutineCoordinator() { return RunOneAtATime(coroutineQueue); }

engine::Routine ProfileScroll::LoadImageDavinci(int index, std::function<void()> action) {
  const auto& slots = GetSaveSlot();
  // Copied, because the slot list may change during the wait below.
  const std::string link =
      index >= 0 && index < static_cast<int>(slots.size()) ? slots[index].imageLink : "";
  const unsigned generation = generation_;
  // The slot's link exactly as stored.
  auto answer = std::make_shared<ThumbnailAnswer>();
  co_await DownloadThumbnail(link, tempImage, thumbnailTimeoutSeconds, "profile", answer);
  // Tells a download still unanswered from one that ended without a picture; the two are cached
  // differently below.
  const bool timedOut = answer->asked && !answer->done;
  // After a rebuild the pending marks and the selected cache belong to the new fill, so an old
  // answer must touch neither.
  if (generation != generation_) co_return;
  if (index < static_cast<int>(pending_.size())) pending_[index] = false;
  auto& cache = GetImageLink();
  if (index < 0 || index >= static_cast<int>(cache.size())) co_return;
  // A picture that failed stays in the cache (it is not asked for again while the list lives);
  // one that only took too long is asked for again by the next rebuild.
  const engine::TexturePtr before = cache[index];
  // The completion reads its picture from the cache, so even a failure picture meant to be shown
  // just once must be stored before the call. After a time-out the earlier entry, normally empty,
  // is put back.
  cache[index] = answer->picture ? answer->picture : FailurePicture();
  if (action) action();
  if (timedOut) cache[index] = before;
  co_await engine::NextFrame();
}

void ProfileScroll::InProgressButton() {
  // A press on the tab already selected only plays the sound; a rebuild would stop its downloads
  // and scroll it back to the top.
  if (!isIncompletedMode) {
    if (auto pass = PassInformation::Instance()) pass->isIncompletedMode = true;
    SetDataScroll(true);
    const engine::Vector4 faded{brownColor.r, brownColor.g, brownColor.b, 0.5f};
    if (inprogressText) inprogressText->color = brownColor;
    if (completedText) completedText->color = faded;
    if (collectionText) collectionText->color = faded;
  }
  if (auto music = MusicManager::Instance()) music->PlayNewSoundEffect(SoundEffect::POP_UP);
}

void ProfileScroll::CompletedButton() {
  // The flag still names the old tab here, and SetDataScroll changes it.
  if (isIncompletedMode) {
    if (auto pass = PassInformation::Instance()) pass->isIncompletedMode = false;
    SetDataScroll(false);
    const engine::Vector4 faded{brownColor.r, brownColor.g, brownColor.b, 0.5f};
    if (completedText) completedText->color = brownColor;
    if (inprogressText) inprogressText->color = faded;
    if (collectionText) collectionText->color = faded;
  }
  if (auto music = MusicManager::Instance()) music->PlayNewSoundEffect(SoundEffect::POP_UP);
}

nlohmann::json ProfileScroll::StateJson() const {
  nlohmann::json tiles = nlohmann::json::array();
  const auto& slots = GetSaveSlot();
  auto* viewport =
      infiniteScroll ? static_cast<engine::RectTransform*>(infiniteScroll->transform()) : nullptr;
  // Without a list the tab is still reported, with no tiles.
  if (viewport) {
    for (int row : infiniteScroll->rowsWithViews()) {
      engine::GameObject* go = infiniteScroll->viewOf(row);
      auto view = go ? go->GetComponent<PuzzleItem>() : engine::Ref<PuzzleItem>();
      if (!view) continue;
      for (int half = 0; half < 2; ++half) {
        const auto& tile = half ? view->imgObject2 : view->imgObject1;
        const int p = 2 * row + half;
        if (!tile || !tile->activeInHierarchy() || p >= static_cast<int>(slots.size())) continue;
        // A row can have a view while it lies outside the viewport, so having one does not prove
        // that the tile is on screen.
        if (!Meets(*static_cast<engine::RectTransform*>(tile->transform()), *viewport)) continue;
        const int percent = slots[p].percentFinish;
        // "finished" comes from the slot's own percentage, not from the tab it is listed under.
        tiles.push_back({{"name", tile->name},
                         {"link", slots[p].imageLink},
                         {"percent", percent},
                         {"finished", percent == 100}});
      }
    }
  }
  return {{"tab", isIncompletedMode ? "inProgress" : "completed"}, {"tiles", std::move(tiles)}};
}
