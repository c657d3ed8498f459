#pragma once

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/local_clock.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

namespace engine {
class RawImage;
class Text;
}  // namespace engine

// The daily calendar page: one tile a day of this month, from the 1st up to today, in rows of
// three, each with the day's picture from the catalogue's month list and, when the player has a
// saved board of that picture, its per cent (pure green once finished). The pictures come one at
// a time through a queue into the catalogue's month cache, which keeps them for the whole run.
// Lives on the page's object: hiding the page stops the queue, and ResetCoroutine (the page
// button) starts it again.
//
// Tile i is day i + 1. Its first child is the day's number, which grows with the tile.
class DailyPuzzle : public engine::Component {
 public:
  // The player chose a day whose picture is shown; the menu wires it to the choosing procedure
  // and the preview download.
  std::function<void(engine::RawImage& picture, const std::string& link)> onChoose;

  std::vector<engine::Ref<engine::GameObject>> thisMonthGameObject;
  std::vector<engine::Ref<engine::RawImage>> thisMonthGameObjectRawImage;
  std::vector<engine::Ref<engine::Text>> percentText;
  engine::Ref<engine::Text> dateText;
  engine::Ref<engine::GameObject> contentScroll;
  // Per day so far: the tile's picture (or the failure picture) is shown, so it may be chosen.
  std::vector<bool> isLoadingDoneContainer;
  int daysCount = 0;
  float childHeight = 0;
  std::deque<engine::Routine> coroutineQueue;
  engine::RoutineHandle queueRunning;
  bool isFirstTime = true;
  engine::Vector4 defaultColor{1, 1, 1, 1};

  // The look, per tile: the pill behind the per cent (shown with it), what marks today, the
  // check mark of a finished board, the spinner of a picture on its way. Optional.
  std::vector<engine::Ref<engine::GameObject>> percentBadge, todayMark, finishedMark, loadingMark;
  // The day number's colour on today's tile, and on the others.
  engine::Vector4 todayNumberColor{1, 1, 1, 1}, dayNumberColor{1, 1, 1, 1};
  // Shown while a day's picture is not there.
  engine::TexturePtr imgNotLoadSprite;
  // Hidden; the downloads show in it and the picture is taken from it.
  engine::Ref<engine::RawImage> tempImage;
  // A picture that has not come after this many seconds of wall time gives way to the failure
  // picture, so that the days after it still load.
  double thumbnailTimeoutSeconds = 10.0;
  // A picture that came in the download's own frame waits this long before it shows.
  static constexpr double kInstantAnswerWait = 0.1;
  static constexpr engine::Vector4 kFinishedColor{0, 1, 0, 1};

  void Start() override { OnInit(); }

  void OnInit();
  void ScaleItem();
  void InitDailyItem();
  engine::Routine LoadImageDavinci(int index, std::function<void()> action);
  engine::Routine CoroutineCoordinator();
  // The calendar page was opened: the first call does nothing (the page's first frame builds
  // it); later ones start the queue again and fill the tiles.
  void ResetCoroutine();
  // A new day: the title, the days shown and the tiles for today's date.
  void ReInitDaily();
  // The press of tile `index`; a tile whose picture is not shown yet ignores it.
  void DailyButton(int index);

  // The link of day index + 1, as every picker of the day takes it: this month's list, started
  // again from its first day when the month has more days; without one, the main list the same
  // way; "" without either.
  static std::string DayLink(int index);
  // "MARCH, 2024".
  static std::string Title(const engine::LocalDate& date);

  // The date the page shows (set by OnInit and ReInitDaily) and whether it has been built.
  const engine::LocalDate& shownDate() const { return shownDate_; }
  bool built() const { return built_; }
  // {title, month, year, tiles: [{day, link, percent (its board's, or null)}]} for the days shown.
  nlohmann::json StateJson() const;

 private:
  // The date's steps: the title and the days shown, then a new done list and the content's
  // height for them.
  void ShowDate();
  void SizeContent();
  void ApplyProgress(int index);
  // The cache entry of day `index` (its list's cache at the same position), or null.
  engine::TexturePtr* CacheEntry(int index) const;
  void SetLoading(int index, bool loading);
  void ShowLabel(int index, bool on);
  int TileCount() const { return static_cast<int>(thisMonthGameObject.size()); }

  engine::LocalDate shownDate_;
  bool built_ = false;
};
