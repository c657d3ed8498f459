#pragma once

#include "platform/core/object.h"

namespace engine {
class Transform;
}

class ScrollPuzzle;
class CategoriesScroll;
class ProfileScroll;

// The galleries' views, filling the menu's empty containers ("MainGallery" on the home page,
// "CategoryGallery" on the categories page): a scrolling list, clipped to the container, of rows
// of two square thumbnails with rounded corners. A tile shows a soft placeholder (and a spinner
// while its picture is on its way), the failure picture when it could not be had, and a badge
// in its corner when the picture has a saved board: the per cent on a dark pill while started,
// a check mark in the success colour when finished. Tiles are named PuzzleItem(N).left and
// PuzzleItem(N).right, N the row. The menu wires each controller's onChoose.
engine::Ref<ScrollPuzzle> BuildMainGallery(engine::Transform* container);
engine::Ref<CategoriesScroll> BuildCategoryGallery(engine::Transform* container);

// The profile page's content, under its title in the menu's "ProfilePage": the three tabs
// (InProgressButton, CompletedButton, CollectionButton, the selected one in full colour), and the
// list of the selected tab's saved boards in the galleries' rows and tiles (PuzzleItem(N).left
// and .right), with a line in its place while the tab has none. The menu wires the controller's
// onContinue.
engine::Ref<ProfileScroll> BuildProfileList(engine::Transform* page);

// Row height and the tiles' layout, in canvas units of the 1080-wide reference (rows grow with
// the rescale ratio): two tiles across the width with kTileMargin at the sides and kTileGap
// between tiles and rows.
namespace gallery_view {
inline constexpr int kRowHeight = 518;
inline constexpr float kTileMargin = 36;
inline constexpr float kTileGap = 28;
inline constexpr float kTileCorner = 36;
// The profile's list starts this far under the page's top: its title and tabs are above.
inline constexpr float kProfileTop = 310;
}  // namespace gallery_view
