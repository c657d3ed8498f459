#pragma once

#include "board/game_config.h"
#include "platform/core/component.h"

namespace engine {
class RecyclingList;
}

// Serves a recycling list of the calendar's rows: each row as tall as `height` times the screen's
// rescale ratio, and each view told which row it shows (its PuzzleItem's currentIndex).
class DailyScroll : public engine::Component {
 public:
  engine::Ref<engine::RecyclingList> infiniteScroll;
  // Row height in canvas units before the rescale ratio.
  int height = GameConfig::VERTICAL_PUZZLE_SIZE;

  // Registers onHeight and OnFill with the list (its own RecyclingList when none is set).
  void Awake() override;
  int onHeight(int index);
  void OnFill(int index, engine::GameObject& item);
};
