/*
 * Builds the menu's scrolling picture lists from plain UI objects. One shared template makes the
 * list, its scroll and recycling components and a single row of two tiles, then adds the requested
 * controller and hands it the list, the images and the row height. No pictures are loaded for the
 * tiles here: they begin with a placeholder and a hidden badge and spinner. The profile list
 * reuses the template, adds tabs and a line for the empty state, and ties each tab to a controller
 * method.
 */
#include "scenes/gallery_view.h"

#include "board/common_ultilities.h"
#include "menu/categories_scroll.h"
#include "menu/profile_scroll.h"
#include "menu/puzzle_item.h"
#include "menu/scroll_puzzle.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "scenes/palette.h"
#include "scenes/ui_kit.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;

namespace {

using namespace gallery_view;

// Turns its object steadily while it is shown.
class Spin : public engine::Cloneable<Spin> {
 public:
  // Degrees a second: at -300 a whole turn takes 1.2 seconds. Update uses unscaled time, so the
  // turning goes on while the game's time is slowed or stopped.
  float degreesPerSecond = -300;
  void Update() override {
    engine::Vector3 e = transform()->localEulerAngles();
    e.z += degreesPerSecond * engine::Time::unscaledDeltaTime();
    // A whole turn either way starts again from 0 and drops the overshoot, so the angle cannot
    // grow without end.
    if (e.z <= -360 || e.z >= 360) e.z = 0;
    transform()->SetLocalEulerAngles(e);
  }
};

// The cast is unchecked, so the object must have been made as a UI object.
engine::RectTransform* RT(const Ref<GameObject>& go) {
  return static_cast<engine::RectTransform*>(go->transform());
}

// The anchors are the parent's corners, so the offsets act as margins: a maximum of {0, -310}
// leaves 310 units free at the top whatever the parent's size.
void Stretch(const Ref<GameObject>& go, Vector2 offsetMin, Vector2 offsetMax) {
  engine::RectTransform* rt = RT(go);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin(offsetMin);
  rt->SetOffsetMax(offsetMax);
}

// One half of the row template: the picture (which takes the press), its badge and spinner.
void BuildTile(engine::Transform* row, const char* side, bool right,
               const engine::TexturePtr& placeholder) {
  auto tile = engine::CreateUIObject(std::string("PuzzleItem.") + side, row);
  engine::RectTransform* rt = RT(tile);
  rt->SetAnchors({right ? 0.5f : 0.0f, 0}, {right ? 1.0f : 0.5f, 1});
  // On a 1080-wide row the left tile runs from 36 to 526 and the right one from 554 to 1044, 490
  // units each. The 518-high row less one gap is 490 too, which keeps the pictures square.
  rt->SetOffsetMin({right ? kTileGap / 2 : kTileMargin, kTileGap / 2});
  rt->SetOffsetMax({right ? -kTileMargin : -kTileGap / 2, -kTileGap / 2});
  auto picture = tile->AddComponent<engine::RawImage>();
  picture->texture = placeholder;
  picture->cornerRadius = kTileCorner;
  auto button = tile->AddComponent<engine::Button>();
  button->targetGraphic = picture;
  button->pressedColor = {0.85f, 0.85f, 0.85f, 1};

  auto badge =
      ui_kit::Node("Badge", tile->transform(), {{1, 1}, {1, 1}, {1, 1}, {-18, -18}, {150, 60}});
  auto mark = badge->AddComponent<engine::Image>();
  // The badge, its text and the spinner lie over the picture but take no raycasts, so a press on
  // them still reaches the picture's button.
  mark->raycastTarget = false;
  auto percent = ui_kit::Label("Percent", badge->transform(),
                               {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "", 36, true);
  percent->raycastTarget = false;
  badge->SetActive(false);

  auto spinner =
      ui_kit::Node("Spinner", tile->transform(), ui_kit::At({0.5f, 0.5f}, {0, -140}, {72, 72}));
  auto arc = spinner->AddComponent<engine::Image>();
  arc->sprite = ui_kit::LoadIcon("spinner");
  arc->raycastTarget = false;
  spinner->AddComponent<Spin>();
  spinner->SetActive(false);
}

template <class Gallery>
Ref<Gallery> BuildGallery(engine::Transform* container, const char* name = "Gallery") {
  auto list = engine::CreateUIObject(name, container);
  Stretch(list, {0, 0}, {0, 0});
  // Presses between the tiles drag the list too.
  list->AddComponent<engine::Image>()->color = palette::kFadedOut;
  list->AddComponent<engine::RectMask2D>();
  // The scroll view first: on a page built hidden the list wakes later and finds it there.
  auto scroll = list->AddComponent<engine::ScrollRect>();
  auto rows = list->AddComponent<engine::RecyclingList>();

  const engine::TexturePtr placeholder = board_art::PicturePlaceholder();
  auto row = engine::CreateUIObject("PuzzleItem", list->transform());
  // Anchored along the list's top edge with the pivot there, so a width of 0 means the list's full
  // width.
  RT(row)->Place({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, static_cast<float>(kRowHeight)});
  BuildTile(row->transform(), "left", false, placeholder);
  BuildTile(row->transform(), "right", true, placeholder);
  row->AddComponent<PuzzleItem>();
  rows->SetRowTemplate(row);

  auto temp = engine::CreateUIObject("TempImage", list->transform());
  auto tempImage = temp->AddComponent<engine::RawImage>();
  tempImage->raycastTarget = false;
  temp->SetActive(false);

  auto gallery = list->AddComponent<Gallery>();
  gallery->infiniteScroll = rows;
  gallery->tempImage = tempImage;
  gallery->imgNotLoadSprite = placeholder;
  // The unscaled height: the rescale ratio enters here only through the wheel step.
  gallery->height = kRowHeight;
  gallery->imgTick = ui_kit::LoadIcon("badge_done");
  gallery->imgNotTick = ui_kit::LoadIcon("badge_progress");
  // Two wheel steps a row.
  scroll->scrollSensitivity =
      static_cast<float>(kRowHeight) * CommonUltilities::GetRescaleRatio() / 2;
  return gallery;
}

}  // namespace

Ref<ScrollPuzzle> BuildMainGallery(engine::Transform* container) {
  return BuildGallery<ScrollPuzzle>(container);
}

Ref<CategoriesScroll> BuildCategoryGallery(engine::Transform* container) {
  return BuildGallery<CategoriesScroll>(container);
}

Ref<ProfileScroll> BuildProfileList(engine::Transform* page) {
  // The tabs: the labels take the presses; the selected one is in full colour, the others faded.
  struct Tab {
    const char* name;
    const char* text;
    float x;
    // Member pointers let one loop both fill the controller's label field and bind the matching
    // handler for each tab.
    Ref<engine::Text> ProfileScroll::*field;
    void (ProfileScroll::*call)();
  } const tabs[] = {{"InProgressButton", "In progress", -330, &ProfileScroll::inprogressText,
                     &ProfileScroll::InProgressButton},
                    {"CompletedButton", "Finished", 0, &ProfileScroll::completedText,
                     &ProfileScroll::CompletedButton},
                    {"CollectionButton", "Collection", 330, &ProfileScroll::collectionText,
                     &ProfileScroll::CollectionButton}};
  auto container = engine::CreateUIObject("ProfileGallery", page);
  Stretch(container, {0, 0}, {0, -kProfileTop});

  auto profile = BuildGallery<ProfileScroll>(container->transform(), "ProfileList");
  // The tab labels belong to the page, not to the list, so their callbacks hold the controller
  // weakly and check on each press that it still exists and is not destroyed.
  std::weak_ptr<ProfileScroll> weak = profile.shared();
  for (const Tab& tab : tabs) {
    auto label = ui_kit::Label(tab.name, page, ui_kit::At({0.5f, 1}, {tab.x, -235}, {320, 110}),
                               tab.text, 52, true);
    label->color = palette::kText;
    if (tab.field != &ProfileScroll::inprogressText) label->color.a = 0.5f;
    auto button = label->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = label;
    // The handler is copied into the callback because the tab table is gone once this function
    // returns.
    button->onClick.push_back([weak, call = tab.call] {
      if (auto p = weak.lock(); p && !p->IsDestroyed()) ((*p).*call)();
    });
    (*profile).*(tab.field) = label;
  }

  // A sibling of the list inside the container, so it can be shown while the list itself is
  // hidden.
  auto empty = ui_kit::Label("ProfileEmpty", container->transform(),
                             ui_kit::At({0.5f, 1}, {0, -260}, {900, 200}), "", 48, false);
  empty->color = palette::kTextMuted;
  empty->raycastTarget = false;
  profile->emptyLabel = empty;
  profile->emptyText = empty->gameObject();
  empty->gameObject()->SetActive(false);
  return profile;
}
