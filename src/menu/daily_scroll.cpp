/*
 * Connects a recycling list to its items: Awake finds the list and registers one callback for the
 * row height and one that writes the row's index into its PuzzleItem.
 */
#include "menu/daily_scroll.h"

#include <memory>

#include "board/common_ultilities.h"
#include "menu/puzzle_item.h"
#include "platform/ui/recycling_list.h"

void DailyScroll::Awake() {
  if (!infiniteScroll) infiniteScroll = GetComponent<engine::RecyclingList>();
  if (!infiniteScroll) return;
  // Held weakly so that the stored callbacks don't keep this component alive; once it is gone,
  // rows get height 1.
  std::weak_ptr<DailyScroll> self = std::static_pointer_cast<DailyScroll>(shared_from_this());
  infiniteScroll->SetRowHeightCallback([self](int index) {
    auto list = self.lock();
    return list ? list->onHeight(index) : 1;
  });
  infiniteScroll->SetFillCallback([self](int index, engine::GameObject& item) {
    if (auto list = self.lock(); list && !list->IsDestroyed()) list->OnFill(index, item);
  });
}

int DailyScroll::onHeight(int) {
  return static_cast<int>(static_cast<float>(height) * CommonUltilities::GetRescaleRatio());
}

void DailyScroll::OnFill(int index, engine::GameObject& item) {
  if (auto view = item.GetComponent<PuzzleItem>()) view->currentIndex = index;
}
