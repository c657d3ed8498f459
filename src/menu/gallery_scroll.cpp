/*
 * Fills a recycling list with two pictures to a row and fetches the ones not yet cached through a
 * single queue. onFill resets the view and gives it its links; each half then shows its cached
 * picture, the failure picture when offline, or a spinner while its download waits.
 * LoadImageDavinci puts the result into the cache before Complete hands it to the view, so a row
 * that was recycled meanwhile finds it there later. filled_, pending_ and currentIndexLoad belong
 * to one run of the queue, and RestartQueue clears them together.
 */
#include "menu/gallery_scroll.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "board/common_ultilities.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "menu/puzzle_item.h"
#include "menu/thumbnail_download.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/net/image_loader.h"
#include "platform/net/server_reachability.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"

namespace {

// Whether the device reports being online now: the engine's one view of the asset server. The
// answer is the last one known (a stale one asks again for later), never a wait.
bool NetworkReachable() {
  if (engine::NetworkReachability::forcedOffline()) return false;
  auto* module = engine::ServerReachability::Of(engine::Engine::Current());
  if (!module) return true;
  engine::NetworkReachability& probe = module->probe();
  if (!probe.cached()) probe.Check(nullptr);
  // With no answer yet the server counts as reachable, so the first rows are queued instead of
  // getting the failure picture.
  return probe.lastAnswer().value_or(true);
}

engine::TexturePtr FailurePicture() {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue ? catalogue->failedToLoadImage : nullptr;
}

// The download's answer, written by the loader's callback while the routine still waits.
// Whether the rect meets the other rect on screen (world corners, either orientation).
bool Meets(const engine::RectTransform& a, const engine::RectTransform& b) {
  engine::Vector3 ca[4], cb[4];
  a.GetWorldCorners(ca);
  b.GetWorldCorners(cb);
  auto lo = [](const engine::Vector3* c, int axis) {
    return std::min({c[0][axis], c[1][axis], c[2][axis], c[3][axis]});
  };
  auto hi = [](const engine::Vector3* c, int axis) {
    return std::max({c[0][axis], c[1][axis], c[2][axis], c[3][axis]});
  };
  // Two rectangles meet only if their spans overlap on both axes. Touching edges count as apart:
  // spans 0 to 100 and 100 to 200 do not meet.
  for (int axis = 0; axis < 2; ++axis)
    if (hi(ca, axis) <= lo(cb, axis) || hi(cb, axis) <= lo(ca, axis)) return false;
  return true;
}

}  // namespace

void GalleryScroll::Awake() {
  if (!infiniteScroll) infiniteScroll = GetComponent<engine::RecyclingList>();
  if (!infiniteScroll) return;
  // The callbacks hold a weak pointer, so the list does not keep this component alive. Once it is
  // gone, a row is 1 high and a fill does nothing.
  std::weak_ptr<GalleryScroll> self = std::static_pointer_cast<GalleryScroll>(shared_from_this());
  infiniteScroll->SetRowHeightCallback([self](int index) {
    auto list = self.lock();
    return list ? list->onHeight(index) : 1;
  });
  infiniteScroll->SetFillCallback([self](int index, engine::GameObject& item) {
    if (auto list = self.lock(); list && !list->IsDestroyed()) list->onFill(index, item);
  });
}

void GalleryScroll::OnEnable() {
  // Before the first RestartQueue there is no run to resume, and the running check keeps a second
  // runner off the same queue.
  if (restarted_ && !queueRunning.running()) queueRunning = StartRoutine(CoroutineCoordinator());
}

int GalleryScroll::onHeight(int) {
  // The product is cut to a whole number: a height of 501 at a ratio of 1.5 gives 751.
  return static_cast<int>(static_cast<float>(height) * CommonUltilities::GetRescaleRatio());
}

std::string GalleryScroll::LinkAt(int index) const {
  const auto* links = Links();
  if (!links || index < 0 || index >= static_cast<int>(links->size())) return "";
  return (*links)[index].link;
}

engine::TexturePtr GalleryScroll::CachedAt(int index) const {
  const auto* cache = Cache();
  if (!cache || index < 0 || index >= static_cast<int>(cache->size())) return nullptr;
  return (*cache)[index];
}

int GalleryScroll::RowCount() const {
  const auto* links = Links();
  // Integer division leaves out an odd last link: 7 links make 3 rows, and the link at 6 gets no
  // tile.
  return links ? static_cast<int>(links->size() / 2) : 0;
}

std::optional<int> GalleryScroll::Progress(const std::string& link) {
  auto data = DataManager::Instance();
  if (!data || link.empty()) return std::nullopt;
  const auto& keys = data->imageLinkKeys;
  auto at = std::find(keys.begin(), keys.end(), link);
  if (at == keys.end()) return std::nullopt;
  // The two lists run in parallel: the key at k belongs to the slot at k. A key beyond the last
  // slot counts as having no saved board.
  const auto k = static_cast<size_t>(at - keys.begin());
  const auto& slots = data->saveFile.saveSlotList;
  if (k >= slots.size()) return std::nullopt;
  return slots[k].percentFinish;
}

void GalleryScroll::SetMark(PuzzleItem& view, int half, const std::string& link) const {
  const std::optional<int> percent = Progress(link);
  if (!percent) return;
  const engine::SpritePtr& mark = *percent == 100 ? imgTick : imgNotTick;
  if (half == 0)
    view.OnFillProfileOne(*percent, mark);
  else
    view.OnFillProfileTwo(*percent, mark);
}

void GalleryScroll::NameTiles(PuzzleItem& view, int row) const {
  const std::string base = "PuzzleItem(" + std::to_string(row) + ")";
  if (view.imgObject1) view.imgObject1->name = base + ".left";
  if (view.imgObject2) view.imgObject2->name = base + ".right";
}

void GalleryScroll::onFill(int index, engine::GameObject& item) {
  auto view = item.GetComponent<PuzzleItem>();
  if (!view) return;
  view->currentIndex = index;
  // Row r shows links 2r and 2r + 1, so row 3 shows 6 and 7. Past the end of the list the link is
  // empty.
  view->OnFillLink(LinkAt(2 * index), LinkAt(2 * index + 1));
  NameTiles(*view, index);
  // The view may come from another row. Its marks, pictures and spinners are cleared here because
  // FillHalf sets only what the new row needs, and its offline branch, for one, touches neither
  // mark nor spinner.
  view->SetOffActivePercentPartOne();
  view->SetOffActivePercentPartTwo();
  view->OnFillCategories(imgNotLoadSprite, imgNotLoadSprite);
  view->SetLoading(0, false);
  view->SetLoading(1, false);
  // One handler serves the view for all its later rows, since the link comes as an argument and is
  // not captured.
  if (!view->onChoose) {
    std::weak_ptr<GalleryScroll> self = std::static_pointer_cast<GalleryScroll>(shared_from_this());
    view->onChoose = [self](engine::RawImage& picture, const std::string& link) {
      auto list = self.lock();
      if (list && !list->IsDestroyed() && list->onChoose) list->onChoose(picture, link);
    };
  }

  if (index >= static_cast<int>(filled_.size())) filled_.resize(index + 1, false);
  // After rows 1, 2 and 9, currentIndexLoad is 9. Row 2 coming back is a revisit and is not queued
  // again; row 5 was skipped, so filled_[5] is false and it is a first visit. Until a row beyond 0
  // has been filled, nothing counts as a revisit.
  const bool revisit = currentIndexLoad != 0 && currentIndexLoad >= index && filled_[index];
  filled_[index] = true;
  if (!revisit) currentIndexLoad = std::max(currentIndexLoad, index);
  // Asked once for the row, so that both halves act on the same answer.
  const bool reachable = NetworkReachable();
  FillHalf(*view, 0, revisit, reachable);
  FillHalf(*view, 1, revisit, reachable);
}

void GalleryScroll::FillHalf(PuzzleItem& view, int half, bool revisit, bool reachable) {
  const int p = 2 * view.currentIndex + half;
  const engine::TexturePtr picture = CachedAt(p);
  const std::string link = half ? view.assetLinkTwo : view.assetLinkOne;
  auto show = [&](const engine::TexturePtr& t) {
    if (half == 0)
      view.onFillOne(t, p);
    else
      view.onFillTwo(t, p);
  };
  if (picture) {
    show(picture);
    SetMark(view, half, link);
    return;
  }
  // The failure picture goes to the view alone; the cache entry stays empty and nothing is queued.
  if (!reachable) {
    show(FailurePicture());
    return;
  }
  if (!revisit) {
    Enqueue(view, half, p);
  } else if (p < static_cast<int>(pending_.size()) && pending_[p]) {
    view.SetLoading(half, true);  // asked for earlier, still on its way
  }
}

void GalleryScroll::Enqueue(PuzzleItem& view, int half, int index) {
  if (index >= static_cast<int>(pending_.size())) pending_.resize(index + 1, false);
  // A revisit reads this flag to show the spinner again without asking for a second download.
  pending_[index] = true;
  view.SetLoading(half, true);
  std::weak_ptr<GalleryScroll> self = std::static_pointer_cast<GalleryScroll>(shared_from_this());
  engine::Ref<PuzzleItem> target = engine::RefTo(&view);
  // The picture's index is captured rather than read from the view later, because the view may
  // show another row by the time the download ends.
  coroutineQueue.push_back(LoadImageDavinci(index, [self, target, half, index] {
    if (auto list = self.lock(); list && !list->IsDestroyed()) list->Complete(target, half, index);
  }));
}

void GalleryScroll::Complete(const engine::Ref<PuzzleItem>& view, int half, int index) {
  // Cleared even when the view is gone; otherwise a later revisit would show a spinner for a
  // download that has ended.
  if (index < static_cast<int>(pending_.size())) pending_[index] = false;
  if (!view) return;
  const engine::TexturePtr picture = CachedAt(index);
  if (half == 0)
    view->onFillOne(picture, index);
  else
    view->onFillTwo(picture, index);
  // A view that went on to another row keeps that row's mark and spinner.
  if (2 * view->currentIndex + half != index) return;
  view->SetLoading(half, false);
  SetMark(*view, half, LinkAt(index));
}

engine::Routine GalleryScroll::CoroutineCoordinator() { return RunOneAtATime(coroutineQueue); }

engine::Routine GalleryScroll::LoadImageDavinci(int index, std::function<void()> action) {
  auto answer = std::make_shared<ThumbnailAnswer>();
  // The downloads share the one tempImage, so they must not overlap. Running them through the
  // queue one at a time ensures that.
  co_await DownloadThumbnail(LinkAt(index), tempImage, thumbnailTimeoutSeconds, "gallery", answer);
  const double timer = answer->waited;
  const engine::TexturePtr failed = FailurePicture();
  const engine::TexturePtr picture = answer->picture ? answer->picture : failed;
  // The cache is looked up after the wait, and its size checked, because the list behind it may
  // have changed or gone in the meantime.
  auto* cache = Cache();
  const bool stored = cache && index >= 0 && index < static_cast<int>(cache->size());
  // Complete reads the picture from the cache, so it has to be stored before action runs, the
  // failure picture included.
  if (stored) (*cache)[index] = picture;
  if (timer < 0.001) co_await engine::WaitForSecondsRealtime(kInstantAnswerWait);
  if (action) action();
  // A later first visit tries the failed picture again.
  if (stored && (*cache)[index] && (*cache)[index] == failed) (*cache)[index] = nullptr;
}

void GalleryScroll::RestartQueue() {
  currentIndexLoad = 0;
  auto catalogue = ImageLinkManager::Instance();
  if (catalogue && catalogue->imageLoad) catalogue->imageLoad->ClearSuccess();
  coroutineQueue.clear();
  // The old runner is stopped before the flags are cleared, so that no earlier download can
  // complete into the new run's flags.
  StopRoutine(queueRunning);
  queueRunning = {};
  filled_.clear();
  pending_.clear();
  restarted_ = true;
  // A hidden gallery only notes the restart; OnEnable starts the runner when it is shown.
  if (isActiveAndEnabled()) queueRunning = StartRoutine(CoroutineCoordinator());
}

void GalleryScroll::ShowRows() {
  if (!infiniteScroll) return;
  // The views go back first, so that none filled from the former links stays up under the new row
  // count.
  infiniteScroll->RecycleAll();
  // A new start shows the list from its first row.
  infiniteScroll->ScrollToTop();
  infiniteScroll->SetRowCount(RowCount());
}

nlohmann::json GalleryScroll::StateJson() const {
  nlohmann::json out;
  out["rows"] = infiniteScroll ? infiniteScroll->rowCount() : 0;
  out["currentIndexLoad"] = currentIndexLoad;
  out["queued"] = coroutineQueue.size();
  int cached = 0;
  if (const auto* cache = Cache())
    for (const auto& t : *cache) cached += t != nullptr;
  out["cached"] = cached;
  nlohmann::json visible = nlohmann::json::array();
  auto* viewport =
      infiniteScroll ? static_cast<engine::RectTransform*>(infiniteScroll->transform()) : nullptr;
  if (viewport) {
    for (int row : infiniteScroll->rowsWithViews()) {
      engine::GameObject* go = infiniteScroll->viewOf(row);
      auto view = go ? go->GetComponent<PuzzleItem>() : engine::Ref<PuzzleItem>();
      if (!view) continue;
      for (int half = 0; half < 2; ++half) {
        const auto& tile = half ? view->imgObject2 : view->imgObject1;
        if (!tile || !tile->activeInHierarchy()) continue;
        auto* rt = static_cast<engine::RectTransform*>(tile->transform());
        // The list may hold views beyond its visible edge; a tile that does not meet the viewport
        // is left out.
        if (!Meets(*rt, *viewport)) continue;
        const std::string& link = half ? view->assetLinkTwo : view->assetLinkOne;
        const auto& mark = half ? view->percentImage2 : view->percentImage1;
        const bool marked = mark && mark->gameObject()->activeSelf();
        int percent = -1;  // no mark
        // The number comes from the save data, not from the mark's text. A tile without a mark
        // keeps -1, which is written as null.
        if (marked) percent = Progress(link).value_or(-1);
        visible.push_back({{"name", tile->name},
                           {"link", link},
                           {"percent", percent >= 0 ? nlohmann::json(percent) : nlohmann::json()},
                           {"finished", percent == 100},
                           {"ready", half ? view->isLoadImgDone2 : view->isLoadImgDone1}});
      }
    }
  }
  out["visible"] = std::move(visible);
  return out;
}
