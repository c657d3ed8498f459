#pragma once

#include "platform/core/object.h"

namespace engine {
class Transform;
}

class DailyPuzzle;

// The calendar page's content, in the menu's "DailyPage": the month and year as its title, and
// under it a scrolling grid of the month's 31 day tiles, three a row (DailyPuzzle shows the days
// up to today and places the rows). A tile is the day's square picture with rounded corners,
// its number under it, a badge with the per cent of a saved board in its corner and a spinner
// while the picture is on its way; today's tile has an accent ring and number, a finished day a
// check mark by its number. Tiles are named DailyButton(0) ... DailyButton(30), day 1 to 31. The
// menu wires the controller's onChoose.
engine::Ref<DailyPuzzle> BuildDailyCalendar(engine::Transform* page);

// The tiles' layout in canvas units of the 1080-wide reference, before the rescale ratio.
namespace daily_view {
inline constexpr float kTileWidth = 320;
inline constexpr float kTileHeight = 350;  // a row: the rows are GameConfig::OFFSET_DAILY_Y apart
inline constexpr float kPictureSide = 292;
inline constexpr float kTop = 24;  // above the first row
}  // namespace daily_view
