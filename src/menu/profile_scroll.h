#pragma once

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/game_config.h"
#include "data/save_slot.h"
#include "menu/puzzle_item.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

namespace engine {
class RawImage;
class RecyclingList;
class Text;
}  // namespace engine

// The profile page's list: the player's saved boards of one tab, in progress or finished, two to
// a row on the recycling list (PuzzleItem rows in their profile form, each half carrying its
// slot). A chosen half hands its slot to the start flow: the continue panel for a board in
// progress, the difficulty panel to play a finished one again. The pictures come from the slots'
// own links one at a time through a queue, and each tab keeps them while the list lives.
//
// Lives on the list's own object: hiding it stops the queue. Every rebuild empties the queue and
// starts its runner again, so a download asked for by one tab never lands in the other.
class ProfileScroll : public engine::Component {
 public:
  engine::Ref<engine::RecyclingList> infiniteScroll;
  engine::Ref<engine::RawImage> tempImage;
  engine::Ref<engine::Text> collectionText, completedText, inprogressText;
  // The furthest row filled since the last rebuild.
  int currentIndexLoad = 0;
  // Row height in canvas units before the rescale ratio.
  int height = GameConfig::VERTICAL_PUZZLE_SIZE;
  std::deque<engine::Routine> coroutineQueue;
  engine::RoutineHandle queueRunning;
  engine::TexturePtr imgNotLoadSprite;
  engine::SpritePtr imgNotTick, imgTick, imgFill;
  // The two tabs' pictures, by position in the tab's slot list; empty = not loaded.
  std::vector<engine::TexturePtr> inCompletedTexture, completedTexture;
  // The in-progress tab is selected.
  bool isIncompletedMode = true;
  engine::Vector4 brownColor{1, 1, 1, 1};

  // Shown while the selected tab has no board (optional).
  engine::Ref<engine::GameObject> emptyText;
  engine::Ref<engine::Text> emptyLabel;
  // A half was chosen after the hand-off took its slot; the menu shows the picture, sets the
  // board's size and opens the panel (PuzzleItem::Continue).
  PuzzleItem::Continue onContinue;
  // A picture that has not come after this many seconds of wall time gives way to the failure
  // picture, so that the tab's other pictures still load.
  double thumbnailTimeoutSeconds = 10.0;

  static constexpr const char* kEmptyInProgress = "Puzzles you start show up here";
  static constexpr const char* kEmptyFinished = "Puzzles you finish show up here";

  // Registers onHeight and OnFill with the list (its own RecyclingList when none is set) and
  // sizes the caches.
  void Awake() override;
  // The in-progress tab, and the selected label's colour.
  void Start() override;

  // Selects a tab (true: in progress) and fills the list from its top.
  void SetDataScroll(bool _isCompleted);
  void ResetDataScroll() { SetDataScroll(isIncompletedMode); }
  int onHeight(int index);
  void OnFill(int index, engine::GameObject& item);
  // Shows picture `index` of the tab and its mark in its half, while the view shows its row.
  void OnFillProfileImg(PuzzleItem& item, int index, bool isOne);
  const std::vector<SaveSlot>& GetSaveSlot() const;
  std::vector<engine::TexturePtr>& GetImageLink();
  engine::Routine CoroutineCoordinator();
  engine::Routine LoadImageDavinci(int index, std::function<void()> action);

  void InProgressButton();
  void CompletedButton();
  // The collection tab has no content.
  void CollectionButton() {}

  // {tab ("inProgress" or "completed"), tiles: the tiles on screen, each {name, link, percent
  // (its board's), finished}}.
  nlohmann::json StateJson() const;
  // Whether a tab has been shown since the list was made.
  bool shown() const { return generation_ != 0; }

 private:
  // Both caches as long as their lists now, each picture kept only while its slot's link is the
  // same.
  void SizeCaches();
  void Enqueue(PuzzleItem& view, int half, int index);
  void ShowEmpty(bool empty);

  // The link each cache entry was loaded from, by tab.
  std::vector<std::string> inCompletedLinks_, completedLinks_;
  // Per row since the rebuild: filled at least once; per picture: a download asked for.
  std::vector<bool> filled_, pending_;
  // Bumped by every rebuild: a completion of an earlier one leaves the list alone.
  unsigned generation_ = 0;
};
