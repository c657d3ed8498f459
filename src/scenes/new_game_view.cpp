/*
 * Builds the view that offers the next puzzles as a row of picture tiles, together with the
 * difficulty panel that belongs to it. Taps on the tiles and on the panel's controls go through On
 * to one NewGameScript, which sits on the view and receives references to the nodes it has to fill
 * or show. The view itself is registered with the GameManager and left hidden.
 */
#include "scenes/new_game_view.h"

#include <string>

#include "game/game_manager.h"
#include "menu/new_game_script.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "scenes/difficulty_panel.h"
#include "scenes/palette.h"
#include "scenes/panel_kit.h"
#include "scenes/scene_geometry.h"
#include "scenes/ui_kit.h"

using engine::Ref;
using engine::Transform;
using panel_kit::On;
using panel_kit::Stretch;
using ui_kit::At;

namespace {

constexpr float kTileSide = 230;
constexpr float kTileGap = 24;

}  // namespace

// With the tray at 40 and 340 tall, the view starts 20 above the dock's foot and is 400 tall. It
// ends at 420, below the toolbar's centre line at 555.
Ref<NewGameScript> BuildNewGameView(Transform* canvas, Transform* dock, GameManager& gm) {
  namespace geo = scene_geometry;
  // The tray's band of the dock, a little taller, below the toolbar row.
  auto view = ui_kit::Panel(
      "NewGameScrollView", dock,
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, geo::kTrayBottom - 20}, {-40, geo::kTrayHeight + 60}},
      palette::kCard);
  view->transform()->SetAsLastSibling();
  gm.newGameScrollView = view;
  auto script = view->AddComponent<NewGameScript>();
  ui_kit::Label("NewGameTitle", view->transform(), At({0.5f, 1}, {0, -44}, {900, 70}),
                "Next puzzle", 46, true);
  const float step = kTileSide + kTileGap;
  for (int i = 0; i < NewGameScript::kSuggestions; ++i) {
    // Centres the row on the view: the index is measured from the middle one, so three tiles would
    // stand at -254, 0 and 254.
    const float x = (i - (NewGameScript::kSuggestions - 1) / 2.0f) * step;
    auto tile = ui_kit::Panel("OpenNewGame(" + std::to_string(i) + ")", view->transform(),
                              At({0.5f, 0}, {x, 26 + kTileSide / 2}, {kTileSide, kTileSide}));
    // The index is captured by value, as the loop variable is gone by the time of a tap.
    tile->AddComponent<engine::Button>()->onClick.push_back(
        On(script, [i](NewGameScript& s) { s.OpenNewGame(i); }));
    auto picture = ui_kit::Node("Picture", tile->transform(), Stretch());
    auto raw = picture->AddComponent<engine::RawImage>();
    // The picture covers the whole tile, so it must let taps through to the button beneath.
    raw->raycastTarget = false;
    raw->color.a = 0;  // the tile's own colour until its picture comes
    // The masks take the view's card colour, which is what lies behind the tile, so the corners
    // seem cut away.
    panel_kit::RoundCorners(picture->transform(), 24, palette::kCard);
    // Picture and tile share the index that the button passes to OpenNewGame; keep the three in
    // step.
    script->newGameRawImage[i] = raw;
    script->suggestionTiles[i] = tile;
  }
  view->SetActive(false);

  // Parented to the canvas and not to the view, so it can cover the whole screen and is not bound
  // to the dock's area.
  DifficultyPanelView panel = BuildDifficultyPanelView(
      canvas, On(script, [](NewGameScript& s) { s.StartButton(); }), "OpenCloseDiffcultSelection",
      On(script, [](NewGameScript& s) { s.OpenCloseDiffcultSelection(-1); }));
  panel.panel->transform()->SetAsLastSibling();
  script->difficultSelectionPanel = panel.panel;
  script->difficultSelectionScript = panel.ui;
  script->difficultyControls = panel.controls;
  script->startImage = panel.startImage;
  script->loadingProgress = panel.loadingProgress;
  return script;
}
