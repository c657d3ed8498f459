/*
 * Builds the calendar page: a title, a masked scroll area and 31 day tiles, all wired to one
 * DailyPuzzle on the page's object. BuildTile makes the parts of a tile and appends them to the
 * controller's lists, where a tile's index is its day less one. The builder only sets the starting
 * look; ring, check mark and spinner begin hidden. Presses go back to the controller with the
 * tile's index.
 */
#include "scenes/daily_view.h"

#include <memory>
#include <string>

#include "menu/daily_puzzle.h"
#include "menu/loading_progress.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "scenes/palette.h"
#include "scenes/ui_kit.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using ui_kit::At;

namespace {

using namespace daily_view;

// The longest month, so the tiles need not be rebuilt for another one.
constexpr int kDays = 31;
constexpr float kTitleBand = 180;

// The cast is not checked, so the object must be a UI node, whose transform is a RectTransform.
engine::RectTransform* RT(const Ref<GameObject>& go) {
  return static_cast<engine::RectTransform*>(go->transform());
}

// A node pinned to one point of the tile by its own pivot there, so that it keeps its place on
// the tile as the tile grows.
ui_kit::Place Pin(Vector2 point, Vector2 position, Vector2 size) {
  return {point, point, point, position, size};
}

void BuildTile(DailyPuzzle& daily, engine::Transform* content, int i,
               const engine::TexturePtr& placeholder) {
  // Column centres as fractions of the content's width: 180, 540 and 900 at 1080. A tile of 320
  // then spans 20 to 340 in the first column, which leaves 40 between neighbours.
  const float columns[] = {1.0f / 6, 0.5f, 5.0f / 6};
  // Every tile starts at the height of the first row; only the column depends on i here.
  auto tile = ui_kit::Node(
      "DailyButton(" + std::to_string(i) + ")", content,
      {{columns[i % 3], 1}, {columns[i % 3], 1}, {0.5f, 1}, {0, -kTop}, {kTileWidth, kTileHeight}});
  // The first child: the day's number, under the picture.
  auto number = ui_kit::Label("Day", tile->transform(), Pin({0.5f, 0}, {0, 4}, {200, 52}),
                              std::to_string(i + 1), 40, true);
  number->raycastTarget = false;

  // Comes before the picture among the children, so it is drawn behind it. It is 18 larger and the
  // picture starts 9 lower, which leaves an even band of 9 showing on all sides.
  auto ring = ui_kit::Node("Today", tile->transform(),
                           Pin({0.5f, 1}, {0, 0}, {kPictureSide + 18, kPictureSide + 18}));
  auto ringImage = ring->AddComponent<engine::Image>();
  ringImage->sprite = ui_kit::RoundedSprite();
  ringImage->type = engine::Image::Type::Sliced;
  ringImage->color = palette::kAccent;
  ringImage->raycastTarget = false;
  ring->SetActive(false);

  auto pictureGo = ui_kit::Node("Picture", tile->transform(),
                                Pin({0.5f, 1}, {0, -9}, {kPictureSide, kPictureSide}));
  auto picture = pictureGo->AddComponent<engine::RawImage>();
  picture->texture = placeholder;
  // The picture rounds its own corners, so whatever square texture replaces the placeholder is
  // rounded too.
  picture->cornerRadius = 28;

  auto check = ui_kit::Node("Check", tile->transform(), Pin({0.5f, 0}, {-50, 10}, {40, 40}));
  auto checkImage = check->AddComponent<engine::Image>();
  checkImage->sprite = ui_kit::LoadIcon("check");
  checkImage->raycastTarget = false;
  check->SetActive(false);

  // A child of the picture, so it is drawn over it and keeps to its top right corner.
  auto badge = ui_kit::Node("Badge", pictureGo->transform(), Pin({1, 1}, {-14, -14}, {136, 56}));
  auto pill = badge->AddComponent<engine::Image>();
  pill->sprite = ui_kit::LoadIcon("badge_progress");
  pill->raycastTarget = false;
  auto percent = ui_kit::Label("Percent", badge->transform(),
                               {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "", 34, true);
  percent->raycastTarget = false;
  percent->color = palette::kText;
  percent->gameObject()->SetActive(false);

  // Also on the picture, at its centre. The spinner's image ignores presses, so a tile can be
  // pressed while its picture loads.
  auto spinner =
      ui_kit::Node("Spinner", pictureGo->transform(), At({0.5f, 0.5f}, {0, 0}, {72, 72}));
  auto arc = spinner->AddComponent<engine::Image>();
  arc->sprite = ui_kit::LoadIcon("spinner");
  arc->raycastTarget = false;
  spinner->AddComponent<LoadingProgress>()->rotateSpeed = -300;
  spinner->SetActive(false);

  // The button is on the tile, while the picture below it is what a press hits and what gets the
  // pressed tint. The tile's other graphics have their raycasts off.
  auto button = tile->AddComponent<engine::Button>();
  button->targetGraphic = picture;
  button->pressedColor = {0.85f, 0.85f, 0.85f, 1};
  // Weak, because the controller's lists hold the tile, and a strong pointer in the tile's button
  // would close a circle that keeps both alive.
  std::weak_ptr<DailyPuzzle> weak = engine::RefTo(&daily).shared();
  button->onClick.push_back([weak, i] {
    if (auto d = weak.lock(); d && !d->IsDestroyed()) d->DailyButton(i);
  });

  // These lists run in parallel: each must get exactly one entry per tile, in day order, so that
  // the same index finds all parts of one day.
  daily.thisMonthGameObject.push_back(tile);
  daily.thisMonthGameObjectRawImage.push_back(picture);
  daily.percentText.push_back(percent);
  daily.percentBadge.push_back(badge);
  daily.todayMark.push_back(ring);
  daily.finishedMark.push_back(check);
  daily.loadingMark.push_back(spinner);
}

}  // namespace

Ref<DailyPuzzle> BuildDailyCalendar(engine::Transform* page) {
  auto daily = page->gameObject()->AddComponent<DailyPuzzle>();
  daily->dateText =
      ui_kit::Label("DailyTitle", page, At({0.5f, 1}, {0, -100}, {960, 110}), "", 68, true);
  daily->todayNumberColor = palette::kAccent;
  daily->dayNumberColor = palette::kText;
  daily->imgNotLoadSprite = board_art::PicturePlaceholder();

  auto viewport =
      ui_kit::Node("DailyCalendar", page, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // The viewport fills the page except for the top 180, where the title is.
  RT(viewport)->SetOffsetMax({0, -kTitleBand});
  // Presses between the tiles drag the calendar too.
  auto back = viewport->AddComponent<engine::Image>();
  back->color = palette::kFadedOut;
  // Clips the rows that are scrolled beyond the viewport, so they do not run over the title.
  viewport->AddComponent<engine::RectMask2D>();
  // Tied to the viewport's top edge with its pivot there, so added height grows downwards. It
  // starts one row high.
  auto content = ui_kit::Node("DailyContent", viewport->transform(),
                              {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kTileHeight}});
  auto scroll = viewport->AddComponent<engine::ScrollRect>();
  scroll->content = engine::RefTo(RT(content));
  scroll->horizontal = false;
  scroll->movementType = engine::ScrollRect::MovementType::Clamped;
  // Half a row for each unit of scroll input.
  scroll->scrollSensitivity = kTileHeight / 2;
  daily->contentScroll = content;

  // Fetched once and shared by all the tiles; it is the same texture as imgNotLoadSprite above.
  const engine::TexturePtr placeholder = board_art::PicturePlaceholder();
  for (int i = 0; i < kDays; ++i) BuildTile(*daily, content->transform(), i, placeholder);

  // Added last, so it lies over the calendar when it is shown; with its raycast off, it does not
  // block the tiles.
  auto temp = engine::CreateUIObject("DailyTempImage", page);
  auto tempImage = temp->AddComponent<engine::RawImage>();
  tempImage->raycastTarget = false;
  temp->SetActive(false);
  daily->tempImage = tempImage;
  return daily;
}
