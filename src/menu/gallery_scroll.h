#pragma once

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "board/game_config.h"
#include "data/image_struct.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

namespace engine {
class RawImage;
class RecyclingList;
}  // namespace engine

class PuzzleItem;

// What the two galleries share (ScrollPuzzle on the home page, CategoriesScroll on the
// categories page): a list of catalogue links shown two to a row on the recycling list, the
// pictures kept for the whole run in the catalogue's cache for that list, downloaded one at a
// time through a queue as rows are first visited, and the player's progress marked on the
// pictures that have a saved board. Lives on the list's own object (beside the RecyclingList):
// hiding it stops the queue and the download under way, and the next reset starts them anew.
//
// A download belongs to the reset it was asked for in: one stopped by a reset or a hidden page
// never stores its picture, and a completion that finds its row view showing another row leaves
// both the picture and the mark alone.
class GalleryScroll : public engine::Component {
 public:
  // The player chose a shown picture; the menu wires it to the choosing procedure and the
  // preview download.
  std::function<void(engine::RawImage& picture, const std::string& link)> onChoose;

  engine::Ref<engine::RecyclingList> infiniteScroll;
  // Hidden; the downloads show in it, and the picture is taken from it into the cache.
  engine::Ref<engine::RawImage> tempImage;
  // Shown while a picture is not loaded.
  engine::TexturePtr imgNotLoadSprite;
  // Row height in canvas units before the screen's rescale ratio.
  int height = GameConfig::VERTICAL_PUZZLE_SIZE;
  std::deque<engine::Routine> coroutineQueue;
  // The furthest row filled since the last reset.
  int currentIndexLoad = 0;
  engine::RoutineHandle queueRunning;
  engine::SpritePtr imgTick, imgNotTick;

  // A thumbnail that has not come after this many seconds of wall time (as the loader's own
  // limits, which are longer, and however fast the frames run) gives way to the failure
  // picture, so that the queue moves on.
  double thumbnailTimeoutSeconds = 10.0;
  // An answer in the download's own frame waits this long before it is shown.
  static constexpr double kInstantAnswerWait = 0.08;

  // Registers onHeight and onFill with the list (its own RecyclingList when none is set).
  void Awake() override;
  // Shown again after a start over: the queue goes on where it stood (a start over made while
  // the gallery was hidden included).
  void OnEnable() override;

  int onHeight(int index);
  void onFill(int index, engine::GameObject& item);
  engine::Routine CoroutineCoordinator();
  engine::Routine LoadImageDavinci(int index, std::function<void()> action);

  // {rows, currentIndexLoad, queued, cached (filled cache entries), visible: the tiles on
  // screen, each {name, link, percent (the mark's, or null), finished, ready}}.
  nlohmann::json StateJson() const;

  // The list's links and its picture cache (one entry per link; empty = not loaded); null when
  // there is none (no catalogue, no category chosen).
  virtual const std::vector<ImageLink>* Links() const = 0;
  virtual std::vector<engine::TexturePtr>* Cache() const = 0;

  // The saved board's progress of a link (0 to 100), if it has one.
  static std::optional<int> Progress(const std::string& link);

 protected:
  // The reset's first steps: counters and the loader's success flag, the queue emptied and its
  // runner (with the download it runs) stopped and started anew.
  void RestartQueue();
  // The reset's last steps: every view recycled, the list back at its top, floor(links / 2) rows.
  void ShowRows();
  int RowCount() const;

 private:
  std::string LinkAt(int index) const;
  engine::TexturePtr CachedAt(int index) const;
  void FillHalf(PuzzleItem& view, int half, bool revisit, bool reachable);
  void Enqueue(PuzzleItem& view, int half, int index);
  void Complete(const engine::Ref<PuzzleItem>& view, int half, int index);
  void SetMark(PuzzleItem& view, int half, const std::string& link) const;
  void NameTiles(PuzzleItem& view, int row) const;

  bool restarted_ = false;  // a start over has been made
  // Per row since the reset: filled at least once. A row the list skipped over (a fling, a
  // jump) is a first visit when it comes, however far the list went before.
  std::vector<bool> filled_;
  // Per picture: a download asked for since the reset that has not ended.
  std::vector<bool> pending_;
};
