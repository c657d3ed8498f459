// The menu scene: four pages behind a bottom bar (home with the two feature cards, the daily
// calendar, the categories, the profile), a top bar with the coin balance, the present and the
// settings, and the panels over a dimmed screen (coin bank, present, settings, continue,
// difficulty, rate us). The galleries go into the empty "MainGallery" and "CategoryGallery".
#include <memory>
#include <string>

#include "board/game_config.h"
#include "board/pass_information.h"
#include "data/image_link_manager.h"
#include "menu/categories_page.h"
#include "menu/categories_scroll.h"
#include "menu/continue_panel.h"
#include "menu/daily_puzzle.h"
#include "menu/difficult_selection_ui.h"
#include "menu/loading_progress.h"
#include "menu/main_menu_ui.h"
#include "menu/profile_scroll.h"
#include "menu/scroll_puzzle.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/paged_scroll_view.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "scenes/coin_bank_panel.h"
#include "scenes/daily_view.h"
#include "scenes/difficulty_panel.h"
#include "scenes/gallery_view.h"
#include "scenes/menu_art.h"
#include "scenes/palette.h"
#include "scenes/panel_kit.h"
#include "scenes/rate_us_panel.h"
#include "scenes/scene_setup.h"
#include "scenes/ui_kit.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector4;
using panel_kit::AddImage;
using panel_kit::Close;
using panel_kit::Modal;
using panel_kit::On;
using panel_kit::RoundCorners;
using panel_kit::RT;
using panel_kit::Spinner;
using panel_kit::Stretch;
using panel_kit::Title;
using ui_kit::At;
using ui_kit::Place;

namespace {

// The 9:20 layout, in canvas units.
constexpr float kTopBarHeight = 190;
// Also the bottom inset of the page area: on a 2400-high canvas, 230 here and 190 at the top leave
// 1980 units for the pages.
constexpr float kBottomBarHeight = 230;
// The ratio of height to width also picks the slice of the square picture that a card shows, so a
// new size changes the crop in FeatureCard as well as the layout.
constexpr Vector2 kCardSize{860, 600};
constexpr float kCardRadius = 36;
constexpr float kCategorySide = 380;
constexpr float kCategoryRadius = 28;
// Above the first row: room for the buttons to grow on wider screens (by the rescale ratio)
// without their first row passing the grid's top.
constexpr float kCategoryTop = 70;
// The size of the pool of coins that BuildFlyingCoins makes up front.
constexpr int kCoins = 5;

// Display names of categories 1 to 17, as their buttons show them and pass them on.
const char* const kCategoryTitles[] = {
    "City",    "Nature", "Flowers",  "Food",       "Animals", "Macro", "Art",   "Anime", "Love",
    "Fantasy", "Music",  "Holidays", "Minimalism", "Smiles",  "Space", "Sport", "Words"};

// What the builders below share while the scene is put together. It is a local of BuildMainMenu,
// so handlers must capture the ui reference and not the Menu itself, which is gone once building
// ends.
struct Menu {
  Ref<MainMenuUI> ui;
  Transform* canvas = nullptr;
};

// The bar stretches with the canvas width. The title hangs on its left edge and the three buttons
// on its right edge, with negative x offsets, so a wider canvas opens the gap between them and
// leaves the buttons' spacing alone.
void BuildTopBar(Menu& m) {
  auto bar =
      ui_kit::Node("TopBar", m.canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kTopBarHeight}});
  AddImage(bar, nullptr, palette::kDock, true);
  auto title =
      ui_kit::Label("Title", bar->transform(),
                    {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {56, 0}, {440, 110}}, "Jigsaw", 72, true);
  title->alignment = engine::Text::Alignment::MiddleLeft;

  auto pill =
      ui_kit::Panel("CoinBankButton", bar->transform(),
                    {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-340, 0}, {290, 108}}, palette::kCard);
  auto pillButton = pill->AddComponent<engine::Button>();
  pillButton->targetGraphic = pill->GetComponent<engine::Image>();
  pillButton->onClick.push_back(On(m.ui, [](MainMenuUI& ui) { ui.CoinBankButton(); }));
  auto coin = ui_kit::Node("CoinIcon", pill->transform(), At({0, 0.5f}, {58, 0}, {84, 84}));
  AddImage(coin, ui_kit::LoadIcon("coin"));
  // The icon's own transform is handed over as the place the flying coins head for, so moving the
  // icon moves their target too.
  m.ui->coinDestination = engine::RefTo(coin->transform());
  // Stretched over the pill but 120 narrower and shifted 50 right: in the 290-wide pill the text
  // is 170 wide and runs from 110 to 280, which clears the 84-wide icon centred at 58.
  m.ui->coinText = ui_kit::Label("CoinText", pill->transform(),
                                 {{0, 0}, {1, 1}, {0.5f, 0.5f}, {50, 0}, {-120, 0}}, "0", 56, true);
  m.ui->coinText->richText = true;

  auto present = ui_kit::IconButton("FreeCoinButton", bar->transform(), {1, 0.5f}, {-246, 0},
                                    ui_kit::LoadIcon("present"),
                                    On(m.ui, [](MainMenuUI& ui) { ui.FreeCoinButton(); }));
  // IconButton takes no size, so it is set afterwards; the settings button gets the same.
  RT(present)->SetSizeDelta({136, 136});
  auto settings = ui_kit::IconButton("SettingButton", bar->transform(), {1, 0.5f}, {-96, 0},
                                     ui_kit::LoadIcon("settings"),
                                     On(m.ui, [](MainMenuUI& ui) { ui.SettingButton(); }));
  RT(settings)->SetSizeDelta({136, 136});
}

// Each tab's index is its place in the two arrays, the number passed to MainButton and its
// position in the three vectors of chips, icons and labels. Adding or reordering a tab means
// changing all of these together, along with the count of four in the loop.
void BuildBottomBar(Menu& m) {
  auto bar = ui_kit::Node("BottomBar", m.canvas,
                          {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kBottomBarHeight}});
  AddImage(bar, nullptr, palette::kDock, true);
  const char* const labels[] = {"Home", "Daily", "Categories", "Profile"};
  const char* const icons[] = {"tab_home", "tab_daily", "tab_categories", "tab_profile"};
  m.ui->activeButton = ui_kit::RoundedSprite();
  // The open and closed states differ by sprite, not by colour: the chip keeps its faint accent
  // tint, and a closed tab is given the clear sprite. The image stays a raycast target in both
  // states.
  m.ui->deactiveButton = menu_art::Clear();
  for (int i = 0; i < 4; ++i) {
    // Anchors at quarters of the bar, so the cells follow the canvas width: tab 1 spans 0.25 to
    // 0.5, which is 270 units on a 1080-wide canvas and leaves room for the 236-wide button
    // centred in it.
    const float x0 = i / 4.0f, x1 = (i + 1) / 4.0f;
    auto cell = ui_kit::Node("MainButtonCell" + std::to_string(i), bar->transform(),
                             {{x0, 0}, {x1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto button = ui_kit::Node("MainButton(" + std::to_string(i) + ")", cell->transform(),
                               At({0.5f, 0.5f}, {0, 6}, {236, 188}));
    // The chip behind the open page's icon: the accent, faint.
    auto chip =
        AddImage(button, i == 0 ? m.ui->activeButton : m.ui->deactiveButton,
                 Vector4(palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 0.16f), true);
    auto b = button->AddComponent<engine::Button>();
    b->targetGraphic = chip;
    b->onClick.push_back(On(m.ui, [i](MainMenuUI& ui) { ui.MainButton(i); }));
    // Pushed in loop order, so that entry i belongs to tab i; the icons and labels below follow
    // the same rule.
    m.ui->mainButtonImage.push_back(chip);
    auto icon = ui_kit::Node("Icon", button->transform(), At({0.5f, 0.5f}, {0, 26}, {92, 92}));
    // All four icons and labels start muted, the first tab's included; at build time the open tab
    // is marked by its chip alone.
    m.ui->mainButtonIcon.push_back(AddImage(icon, ui_kit::LoadIcon(icons[i]), palette::kTextMuted));
    auto label = ui_kit::Label("Label", button->transform(), At({0.5f, 0.5f}, {0, -56}, {236, 56}),
                               labels[i], 38, true);
    label->color = palette::kTextMuted;
    m.ui->mainButtonLabel.push_back(label);
  }
}

// Builds one card and returns its picture for the caller to store. The loading cover, the shade
// and the caption are children of the picture's own object, so they move with the card, and the
// caption is added after the shade it stands on.
Ref<engine::RawImage> FeatureCard(Menu& m, Transform* page, int index, const std::string& text) {
  auto card = ui_kit::Node("MainScrollViewButton(" + std::to_string(index) + ")", page,
                           At({0.5f, 0.5f}, {0, 0}, kCardSize));
  auto picture = card->AddComponent<engine::RawImage>();
  // The square picture's middle band fills the card.
  const float band = kCardSize.y / kCardSize.x;
  // Worked through: 600 / 860 is about 0.698, so the slice starts at (1 - 0.698) / 2, about 0.151,
  // and ends at about 0.849 of the picture's height. The full width is kept and nothing is
  // squashed.
  picture->uvRect = {0, (1 - band) / 2, 1, band};
  // No texture is set here, so the picture starts fully transparent and whoever fills it must also
  // raise the alpha.
  picture->color = {1, 1, 1, 0};
  auto button = card->AddComponent<engine::Button>();
  button->targetGraphic = picture;
  button->onClick.push_back(On(m.ui, [index](MainMenuUI& ui) { ui.MainScrollViewButton(index); }));

  auto loading = ui_kit::Panel("Loading", card->transform(), Stretch(), palette::kSurface);
  // The cover lies over the whole card; as a raycast target it would take the presses meant for
  // the card's button.
  loading->GetComponent<engine::Image>()->raycastTarget = false;
  Spinner("Spinner", loading->transform(), {0, 40}, 110, "spinner_light");
  // Added once per card in call order, so the position in this list equals the card's index.
  m.ui->cardLoading.push_back(loading);

  auto foot =
      ui_kit::Node("Foot", card->transform(), {{0, 0}, {1, 0.42f}, {0.5f, 0}, {0, 0}, {0, 0}});
  AddImage(foot, menu_art::FootShade());
  auto label = ui_kit::Label("Label", card->transform(),
                             {{0, 0}, {1, 0}, {0, 0}, {52, 44}, {-104, 90}}, text, 60, true);
  label->alignment = engine::Text::Alignment::MiddleLeft;
  // Done after the shade and the caption are in place. The colour is the scene's background, which
  // is what lies behind the card at its corners.
  RoundCorners(card->transform(), static_cast<int>(kCardRadius), palette::kBackdrop);
  return picture;
}

// Home is the one page left active when built; the daily, categories and profile pages are
// switched off, so the menu opens here.
void BuildHomePage(Menu& m, Transform* pages) {
  auto home = ui_kit::Node("HomePage", pages, Stretch());
  m.ui->mainMenuPanel = home;

  // Pages narrower than the screen, so the next card shows at the edge.
  auto pagerGo = ui_kit::Node("FeatureCards", home->transform(),
                              {{0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-200, kCardSize.y}});
  auto content = engine::CreateUIObject("FeatureCardsContent", pagerGo->transform());
  auto pager = pagerGo->AddComponent<engine::PagedScrollView>();
  // The pager moves this content object, so the pages must be children of it and not of the pager
  // itself.
  pager->content = engine::RefTo(RT(content));
  m.ui->featureCards = engine::RefTo(RT(pagerGo));
  const char* const labels[] = {"Picture of the day", "Editor's choice"};
  for (int i = 0; i < 2; ++i) {
    auto page = engine::CreateUIObject("FeaturePage" + std::to_string(i), content->transform());
    // The loop index is at once the page number, the argument of MainScrollViewButton and the
    // place in this list.
    m.ui->mainScrollViewImage.push_back(FeatureCard(m, page->transform(), i, labels[i]));
  }
  // Both cards are looked up by enum value in the list just filled, so the values of
  // MainScrollButton must stay in step with the order of the labels above and must not go past the
  // two cards made.
  m.ui->todayChoiceImg =
      m.ui->mainScrollViewImage[static_cast<int>(MainMenuUI::MainScrollButton::DAILY_PUZZLE)];
  m.ui->editorChoiceImg =
      m.ui->mainScrollViewImage[static_cast<int>(MainMenuUI::MainScrollButton::EDITOR_CHOICE)];

  // The vertical budget of the page: the cards start 24 below the top and are 600 high, so they
  // end at 624; the dots stand at 680 and the gallery begins at 730. Changing the card height
  // means moving the other two.
  auto dots = ui_kit::Node("FeatureDots", home->transform(), At({0.5f, 1}, {0, -680}, {120, 28}));
  m.ui->featureDots = engine::RefTo(RT(dots));
  for (int i = 0; i < 2; ++i) {
    // Offsets of -24 and 24 put the dots 48 apart, which leaves a gap of 24 between dots 24 wide.
    // The positions are written for two pages.
    auto dot = ui_kit::Node("Dot" + std::to_string(i), dots->transform(),
                            At({0.5f, 0.5f}, {i == 0 ? -24.0f : 24.0f, 0}, {24, 24}));
    // The dots are listed in page order, as the pager is given no other link between a dot and its
    // page.
    pager->indicators.push_back(AddImage(dot, ui_kit::RoundedSprite()));
  }
  pager->indicatorOnColor = palette::kAccent;
  pager->indicatorOffColor = palette::kTextMuted;

  // Filled by the main gallery.
  auto gallery = ui_kit::Node("MainGallery", home->transform(), Stretch());
  // Only the top edge is pulled in; the gallery still reaches the left, right and bottom edges of
  // the page.
  RT(gallery)->SetOffsetMax({0, -730});
  m.ui->mainGallery = engine::RefTo(RT(gallery));
}

// A page whose content comes later: its frame and title.
Ref<GameObject> FramePage(const std::string& name, Transform* pages, const std::string& title) {
  auto page = ui_kit::Node(name, pages, Stretch());
  ui_kit::Label(name + "Title", page->transform(), At({0.5f, 1}, {0, -100}, {960, 110}), title, 68,
                true);
  // Hidden, but the reference is still good, so contents can be attached to the page before it is
  // first shown.
  page->SetActive(false);
  return page;
}

// One page holds two views: the grid of category buttons, active from the start, and an open
// category, made of a title bar, a back button and a gallery that all start switched off.
// MainMenuUI is given each part so that it can swap them.
void BuildCategoriesPage(Menu& m, Transform* pages) {
  auto page = ui_kit::Node("CategoriesPage", pages, Stretch());
  m.ui->categoriesPanel = page;
  // Relays a press in the grid to the category gallery. The gallery does not exist yet, so the
  // relay's target, onSubCategory, is filled in later by WireGalleries.
  auto hooks = page->AddComponent<CategoriesPage>();

  auto grid = ui_kit::Node("CategoryGrid", page->transform(), Stretch());
  m.ui->mainCategoriesScroll = grid;
  ui_kit::Label("CategoriesTitle", grid->transform(), At({0.5f, 1}, {0, -90}, {960, 110}),
                "Categories", 68, true);
  auto viewport = ui_kit::Node("CategoryButtons", grid->transform(), Stretch());
  // Keeps the scrolling area below the heading; the open category's gallery uses the same 170, so
  // both views start at the same height.
  RT(viewport)->SetOffsetMax({0, -170});
  AddImage(viewport, nullptr, {0, 0, 0, 0}, true);  // drags between the buttons scroll too
  viewport->AddComponent<engine::RectMask2D>();
  // Rounded up so that an odd last button still gets a row: 17 categories make (17 + 1) / 2 = 9
  // rows.
  const int rows = (ImageLinkManager::kCategoryCount + 1) / 2;
  auto content = ui_kit::Node("CategoriesContent", viewport->transform(),
                              {{0, 1},
                               {1, 1},
                               {0.5f, 1},
                               {0, 0},
                               {0, rows * GameConfig::CATEGORIES_OFFSET_Y + 2 * kCategoryTop}});
  // Anchored and pivoted at its top edge, so a change of height lets it grow downwards while the
  // first row stays put.
  m.ui->categoriesContent = content;
  auto scroll = viewport->AddComponent<engine::ScrollRect>();
  scroll->content = engine::RefTo(RT(content));
  scroll->horizontal = false;
  // Clamped stops the grid dead at its ends instead of letting it be pulled past them and spring
  // back.
  scroll->movementType = engine::ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = 150;

  // Even indexes go to the left column at 29% of the width and odd ones to the right at 71%. On a
  // 1080-wide canvas the centres are about 454 apart, leaving some 74 units between buttons 380
  // wide. Each button is first put at the height of the first row, 70 + 190 = 260 below the top.
  for (int i = 0; i < ImageLinkManager::kCategoryCount; ++i) {
    // Read by the loop index, so kCategoryTitles needs an entry for each category counted by
    // kCategoryCount. The same text is the caption, part of the object's name and the argument of
    // CategoriesButton, so rewording a title changes what the handler receives.
    const std::string name = kCategoryTitles[i];
    // Numbers count from 1 while the index counts from 0: "City" is index 0 and number 1.
    const int number = i + 1;
    // Two a row; the rows are placed by MainMenuUI::ScaleCategoriesChild.
    auto button = ui_kit::Panel("CategoriesButton(" + name + ")", content->transform(),
                                {{i % 2 ? 0.71f : 0.29f, 1},
                                 {i % 2 ? 0.71f : 0.29f, 1},
                                 {0.5f, 0.5f},
                                 {0, -(kCategoryTop + kCategorySide / 2)},
                                 {kCategorySide, kCategorySide}},
                                palette::kSurface);
    auto b = button->AddComponent<engine::Button>();
    b->targetGraphic = button->GetComponent<engine::Image>();
    // One press has two handlers: this one tells the menu the category's name, and the next sends
    // its number through the page's relay to the gallery.
    b->onClick.push_back(On(m.ui, [name](MainMenuUI& ui) { ui.CategoriesButton(name); }));
    b->onClick.push_back(On(hooks, [number](CategoriesPage& p) { p.SubCategoriesButton(number); }));
    auto cover = ui_kit::Node("Cover", button->transform(),
                              At({0.5f, 0.5f}, {0, 0}, {kCategorySide, kCategorySide}));
    auto picture = ui_kit::Node("Picture", cover->transform(),
                                At({0.5f, 0.5f}, {0, 0}, {kCategorySide, kCategorySide}));
    auto raw = picture->AddComponent<engine::RawImage>();
    raw->color = palette::kSurface;
    // Lets the press through to the button's own image underneath; the label is treated likewise.
    raw->raycastTarget = false;
    // Two views of the same picture, its rectangle and its raw image, go into parallel lists, both
    // indexed by category number minus one.
    m.ui->categoriesImage.push_back(engine::RefTo(RT(picture)));
    m.ui->categoryCovers.push_back(raw);
    auto foot =
        ui_kit::Node("Foot", cover->transform(), {{0, 0}, {1, 0.45f}, {0.5f, 0}, {0, 0}, {0, 0}});
    AddImage(foot, menu_art::FootShade());
    auto label = ui_kit::Label("Label", cover->transform(),
                               {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 70}}, name, 46, true);
    label->raycastTarget = false;
    // Applied to the cover, which groups the picture, shade and caption, so it comes after all
    // three have been added.
    RoundCorners(cover->transform(), static_cast<int>(kCategoryRadius), palette::kBackdrop);
  }

  // An open category: its title bar with the way back, and its gallery under it.
  auto titleBar =
      ui_kit::Node("CategoryTitleBar", page->transform(), At({0.5f, 1}, {0, -90}, {1000, 140}));
  m.ui->subTitleObject = titleBar;
  m.ui->subTitle = engine::RefTo(RT(titleBar));
  auto back = ui_kit::IconButton("CloseSubCategories", titleBar->transform(), {0, 0.5f}, {70, 0},
                                 ui_kit::LoadIcon("back"),
                                 On(m.ui, [](MainMenuUI& ui) { ui.CloseSubCategories(); }));
  RT(back)->SetSizeDelta({130, 130});
  m.ui->backToMainCategoriesButton = back;
  m.ui->subTitleText =
      ui_kit::Label("CategoryTitle", titleBar->transform(),
                    {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-320, 0}}, "", 68, true);
  // The back button is a child of this bar but is switched off in its own right too, so both must
  // be activated before it can be seen.
  titleBar->SetActive(false);
  back->SetActive(false);
  // Filled by the category gallery.
  auto gallery = ui_kit::Node("CategoryGallery", page->transform(), Stretch());
  RT(gallery)->SetOffsetMax({0, -170});
  gallery->SetActive(false);
  m.ui->subCategoriesScroll = gallery;
  page->SetActive(false);
}

// Modal makes the panel and hands its inner card back through the last argument; the bank's
// contents are then built on that card. The other panels built with Modal follow the same pattern.
void BuildMenuCoinBank(Menu& m) {
  Ref<GameObject> card;
  auto panel = Modal("CoinBankPanel", m.canvas, {880, 760}, card);
  m.ui->coinBankPanel = panel;
  // The closing handler holds a weak pointer, so the panel does not keep the menu's UI alive.
  auto bank = BuildCoinBankPanelContents(*panel, card->transform(),
                                         [ui = std::weak_ptr<MainMenuUI>(m.ui.shared())] {
                                           // Two checks are needed: lock fails once the object's
                                           // memory is gone, and IsDestroyed catches one that was
                                           // destroyed in the engine while some reference still
                                           // holds it.
                                           if (auto u = ui.lock(); u && !u->IsDestroyed())
                                             u->CoinBankButton();
                                         });
  // In the menu the bank pays into the menu's balance and flies its coins there.
  bank->increasePlayerCoin = [](int amount) {
    // The UI is looked up when coins are paid, not captured at build time, so with no menu present
    // the call does nothing.
    if (auto ui = MainMenuUI::Instance()) ui->IncreasePlayerCoin(amount);
  };
  bank->coinEffect = [](engine::Ref<engine::Transform> originPos, std::function<void()> callBack) {
    if (auto ui = MainMenuUI::Instance()) ui->CoinEffect(originPos, std::move(callBack));
  };
}

// The galleries, the calendar and the profile list fill their pages; a chosen tile or day runs
// the choosing procedure (a profile tile hands over its slot) and starts the full-size picture's
// download.
void WireGalleries(Menu& m, const Ref<GameObject>& categoriesPage) {
  // Shared by the main gallery, the calendar and the category gallery. It captures nothing, so
  // each can keep its own copy. The choice is recorded before the download is started, because
  // DownloadTexture is given no arguments and so is not told here which picture was chosen.
  auto choose = [](engine::RawImage& picture, const std::string& link) {
    ChoosePicture(picture, link);
    if (auto ui = MainMenuUI::Instance()) ui->DownloadTexture();
  };
  auto main = BuildMainGallery(m.ui->mainGallery.get());
  main->onChoose = choose;
  m.ui->mainScrollPuzzle = main;
  std::weak_ptr<ScrollPuzzle> weakMain = main.shared();
  // The UI stores this callback and the gallery too; the weak pointer keeps the callback from
  // being one more owner, and a gallery that is already gone is skipped.
  m.ui->onClearMainGallery = [weakMain] {
    if (auto g = weakMain.lock(); g && !g->IsDestroyed()) g->ClearQueue();
  };
  // The calendar and the profile list live on pages built hidden: they wake when first shown.
  auto daily = BuildDailyCalendar(m.ui->dailyPanel->transform());
  daily->onChoose = choose;
  m.ui->dailyPuzzleScript = daily;
  auto profile = BuildProfileList(m.ui->profilePanel->transform());
  // The slot is in the hand-off already; the preview shows the picture while the full size comes.
  profile->onContinue = [](engine::RawImage& picture, int rowNumber, bool finished) {
    ChooseSavedPicture(picture, rowNumber, finished);
    if (auto ui = MainMenuUI::Instance()) ui->DownloadTexture();
  };
  m.ui->profileScroll = profile;
  auto category = BuildCategoryGallery(m.ui->subCategoriesScroll->transform());
  category->onChoose = choose;
  std::weak_ptr<CategoriesScroll> weakCategory = category.shared();
  // Completes the path begun in BuildCategoriesPage: button press, SubCategoriesButton on the
  // page's relay, this callback, then the gallery. The number counts from 1.
  categoriesPage->GetComponent<CategoriesPage>()->onSubCategory = [weakCategory](int number) {
    if (auto g = weakCategory.lock(); g && !g->IsDestroyed()) g->SubCategoriesButton(number);
  };
}

// The card carries two stages at once: the offer, with the closed present and the watch button,
// and the reward lines, which are laid out in their final places but start out unseen. MainMenuUI
// gets a reference to the parts it has to change between them.
void BuildPresentPanel(Menu& m) {
  Ref<GameObject> card;
  auto panel = Modal("FreeCoinPanel", m.canvas, {900, 1400}, card);
  m.ui->freecoinPanel = panel;
  Transform* c = card->transform();
  m.ui->freeCoinText = ui_kit::Label("FreeCoinText", c, At({0.5f, 1}, {0, -190}, {680, 200}),
                                     "FREE COINS WATCH ADS TO GET REWARD", 56, true);
  m.ui->freeCoinText->richText = true;

  m.ui->presentUnOpenSprite = menu_art::LoadArt("present_closed");
  m.ui->presentOpenSprite = menu_art::LoadArt("present_open");
  auto present = ui_kit::Node("PresentImage", c, At({0.5f, 1}, {0, -560}, {420, 420}));
  m.ui->presentImage = AddImage(present, m.ui->presentUnOpenSprite);
  m.ui->presentImage->preserveAspect = true;
  auto animator = present->AddComponent<engine::Animator>();
  using Ease = engine::Animator::Ease;
  // One swell of 8% that peaks halfway, at 0.45. The first and last keys are equal, so a repeat
  // starts without a jump.
  animator->scale = {{0, {1, 1, 1}, Ease::Smooth},
                     {0.45f, {1.08f, 1.08f, 1}, Ease::Smooth},
                     {0.9f, {1, 1, 1}, Ease::Smooth}};
  // The tilt runs over the same 0.9 as the swell: -4 at a quarter, 4 at three quarters and upright
  // at both ends.
  animator->rotationZ = {{0, 0, Ease::Smooth},
                         {0.225f, -4, Ease::Smooth},
                         {0.675f, 4, Ease::Smooth},
                         {0.9f, 0, Ease::Smooth}};
  // Built at rest; the present moves once the animator is enabled through presentAnimator.
  animator->SetEnabled(false);
  m.ui->presentAnimator = animator;

  // White with zero alpha: the reward lines and the coin stay active objects and are revealed by
  // raising their alpha, not by SetActive.
  const Vector4 clear{1, 1, 1, 0};
  m.ui->textAfterAds1 =
      ui_kit::Label("TextAfterAds1", c, At({0.5f, 1}, {0, -850}, {700, 80}), "You got", 48, false);
  m.ui->textAfterAds1->richText = true;
  m.ui->textAfterAds1->color = clear;
  auto coin = ui_kit::Node("FreeCoinImage", c, At({0.5f, 1}, {-80, -950}, {100, 100}));
  m.ui->freeCoinImage = AddImage(coin, ui_kit::LoadIcon("coin"), clear);
  // The same object that carries freeCoinImage, so moving or hiding one affects the other.
  m.ui->mainCoinPrefab = coin;
  m.ui->coinAmountReceiveText = ui_kit::Label("CoinAmountReceiveText", c,
                                              At({0.5f, 1}, {90, -950}, {200, 100}), "", 72, true);
  m.ui->coinAmountReceiveText->richText = true;
  m.ui->coinAmountReceiveText->alignment = engine::Text::Alignment::MiddleLeft;
  m.ui->textAfterAds2 = ui_kit::Label("TextAfterAds2", c, At({0.5f, 1}, {0, -1045}, {700, 80}),
                                      "coins for your balance", 48, false);
  m.ui->textAfterAds2->richText = true;
  m.ui->textAfterAds2->color = clear;

  auto watch =
      ui_kit::Button("WatchFreeCoinButton", c, At({0.5f, 0}, {0, 150}, {560, 150}), "WATCH", 60,
                     ui_kit::kButtonOn, On(m.ui, [](MainMenuUI& ui) { ui.WatchFreeCoinButton(); }));
  // Relies on ui_kit::Button naming its caption child "Label". The result of Find is used
  // unchecked, so renaming that child breaks this line.
  m.ui->watchButtonTxt = watch->transform()->Find("Label")->owner()->GetComponent<engine::Text>();
  // The close button calls the same FreeCoinButton handler as the present in the top bar, so that
  // one method has to serve both opening and closing.
  Close("FreeCoinButton/close", c, On(m.ui, [](MainMenuUI& ui) { ui.FreeCoinButton(); }));
}

void SettingRow(Menu& m, Transform* card, int row, const std::string& text, const std::string& name,
                engine::SpritePtr icon, std::function<void()> f,
                Ref<engine::Image>* image = nullptr) {
  // Rows are 190 apart, measured down from the card's top: row 0 is at -290 and row 3 at -860,
  // which is 140 above the bottom of the 1000-high card. A fifth row would need a taller card.
  const float y = -290.0f - row * 190.0f;
  auto label = ui_kit::Label(name + "Text", card, {{0, 1}, {0, 1}, {0, 0.5f}, {90, y}, {520, 110}},
                             text, 52, false);
  label->alignment = engine::Text::Alignment::MiddleLeft;
  auto button = ui_kit::IconButton(name, card, {1, 1}, {-160, y}, std::move(icon), std::move(f));
  // Filled in for rows whose icon changes with the setting; rows with a fixed icon pass nothing
  // and the image is not handed out.
  if (image) *image = button->GetComponent<engine::Image>();
  (void)m;
}

void BuildSettingsPanel(Menu& m) {
  Ref<GameObject> card;
  auto panel = Modal("SettingPanel", m.canvas, {880, 1000}, card);
  m.ui->settingPanel = panel;
  Transform* c = card->transform();
  Title("SettingTitle", c, "Settings");
  // Named as the game scene names them: the "music" button switches the sound effects and the
  // "sound" button the music.
  m.ui->musicOn = ui_kit::LoadIcon("sfx_on");
  m.ui->musicOff = ui_kit::LoadIcon("sfx_off");
  m.ui->soundOn = ui_kit::LoadIcon("music_on");
  m.ui->soundOff = ui_kit::LoadIcon("music_off");
  // Both switches are drawn in their "on" state here, whatever is saved; the image goes to
  // MainMenuUI, which holds the pair of icons to swap.
  SettingRow(m, c, 0, "Sound effects", "MusicButton", m.ui->musicOn,
             On(m.ui, [](MainMenuUI& ui) { ui.MusicButton(); }), &m.ui->musicButtonImg);
  SettingRow(m, c, 1, "Music", "SoundEffectButton", m.ui->soundOn,
             On(m.ui, [](MainMenuUI& ui) { ui.SoundEffectButton(); }), &m.ui->soundButtonImg);
  SettingRow(m, c, 2, "Privacy policy", "PolicyButton", ui_kit::LoadIcon("policy"),
             On(m.ui, [](MainMenuUI& ui) { ui.PolicyButton(); }));
  SettingRow(m, c, 3, "Rate us", "RateAppButton", ui_kit::LoadIcon("rate"),
             On(m.ui, [](MainMenuUI& ui) { ui.RateAppButton(); }));
  Close("SettingButton/close", c, On(m.ui, [](MainMenuUI& ui) { ui.SettingButton(); }));
}

void BuildContinuePanel(Menu& m) {
  Ref<GameObject> card;
  auto panel = Modal("ContinueProgressPanel", m.canvas, {920, 1360}, card);
  m.ui->continueProgressPanel = panel;
  Transform* c = card->transform();
  // The controller sits on the panel, not on the card. It takes the two choices, while closing
  // goes to MainMenuUI.
  auto controller = panel->AddComponent<ContinuePanel>();
  Title("ContinueTitle", c, "Continue puzzle?");
  auto preview = ui_kit::Node("ContinuePreview", c, At({0.5f, 1}, {0, -540}, {620, 620}));
  auto raw = preview->AddComponent<engine::RawImage>();
  raw->raycastTarget = false;
  controller->preview = raw;
  // The preview lies on the card, so its corners take the card's colour, where pictures on the
  // pages take the backdrop's.
  RoundCorners(preview->transform(), 30, palette::kCard);
  auto cont = ui_kit::Button("ContinueButton", c, At({0.5f, 0}, {0, 340}, {620, 150}), "Continue",
                             60, ui_kit::kButtonOn,
                             On(controller, [](ContinuePanel& p) { p.ContinueButton(); }));
  // Kept by the controller so that it can alter this button later; the new-game button is not
  // handed over.
  controller->continueButton = cont;
  ui_kit::Button("NewGameButton", c, At({0.5f, 0}, {0, 150}, {620, 140}), "New game", 56,
                 ui_kit::kButtonOff, On(controller, [](ContinuePanel& p) { p.NewGameButton(); }));
  Close("OpenContinueProgress", c, On(m.ui, [](MainMenuUI& ui) { ui.OpenContinueProgress(); }));
}

// The panel itself is built by a shared builder that knows nothing of MainMenuUI: it gets the
// start and close handlers as arguments and returns its parts in a view, which are then copied to
// the UI's fields.
void BuildDifficultyPanel(Menu& m) {
  DifficultyPanelView view = BuildDifficultyPanelView(
      m.canvas, On(m.ui, [](MainMenuUI& u) { u.StartButton(); }),
      "OpenClosePuzzleDifficultSelection",
      On(m.ui, [](MainMenuUI& u) { u.OpenClosePuzzleDifficultSelection(); }));
  m.ui->difficultSelectionPanel = view.panel;
  m.ui->difficultSelectionScript = view.ui;
  m.ui->difficultyControls = view.controls;
  m.ui->startImage = view.startImage;
  m.ui->loadingProgress = view.loadingProgress;
}

// The coins are made once and kept hidden in the middle of a full-canvas layer, ready to be reused
// for each flight instead of being created on demand.
void BuildFlyingCoins(Menu& m) {
  auto layer = ui_kit::Node("FlyingCoins", m.canvas, Stretch());
  for (int i = 0; i < kCoins; ++i) {
    auto coin = ui_kit::Node("FlyingCoin" + std::to_string(i), layer->transform(),
                             At({0.5f, 0.5f}, {0, 0}, {96, 96}));
    AddImage(coin, ui_kit::LoadIcon("coin"));
    coin->SetActive(false);
    m.ui->coinFlyingContainer.push_back(coin);
  }
}

}  // namespace

// Builds the scene from back to front: the pages first, then the two bars, the panels and finally
// the coins, since later children of a canvas are drawn over earlier ones. Moving a call changes
// what covers what.
void BuildMainMenu() {
  // The hand-off the menu fills as the player chooses; the game scene reads it. One left by a
  // board that was not started (the game scene's new-game view makes one) goes: it would live
  // on unread, holding its panel's pictures.
  if (auto old = PassInformation::Instance()) engine::Destroy(old->gameObject());
  engine::GameObject::Create("PassInformation")->AddComponent<PassInformation>();

  auto camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 0, -10});
  auto cam = camGo->AddComponent<engine::Camera>();
  cam->backgroundColor = palette::kBackdrop;

  auto canvasGo = engine::CreateUIObject("Canvas", nullptr);
  canvasGo->AddComponent<engine::Canvas>()->SetSortingLayerName("UI");
  // Never narrower than the 1080 x 2400 layout: a narrow window gets more height instead.
  canvasGo->AddComponent<engine::CanvasScaler>()->screenMatchMode =
      engine::CanvasScaler::ScreenMatchMode::Expand;

  Menu m;
  m.canvas = canvasGo->transform();
  // Made before any builder runs, because each of them stores its parts in this component or binds
  // handlers to it. It has an object of its own outside the canvas, so hiding parts of the
  // interface does not switch it off.
  m.ui = GameObject::Create("MainMenuUI")->AddComponent<MainMenuUI>();

  auto pages = ui_kit::Node("Pages", m.canvas, Stretch());
  // The pages are inset by the heights of the two bars, so a page's contents can be placed from
  // its own edges without allowing for the bars.
  RT(pages)->SetOffsetMin({0, kBottomBarHeight});
  RT(pages)->SetOffsetMax({0, -kTopBarHeight});
  BuildHomePage(m, pages->transform());
  // Left bare on purpose of layout: unlike the profile page it gets no title here, and
  // BuildDailyCalendar fills it in WireGalleries.
  auto daily = ui_kit::Node("DailyPage", pages->transform(), Stretch());
  daily->SetActive(false);
  m.ui->dailyPanel = daily;
  BuildCategoriesPage(m, pages->transform());
  auto profile = FramePage("ProfilePage", pages->transform(), "My puzzles");
  m.ui->profilePanel = profile;
  // Must follow the page builders and the two panel assignments above: it uses mainGallery,
  // dailyPanel, profilePanel and subCategoriesScroll without checking them, and expects the
  // CategoriesPage component to be on the page already.
  WireGalleries(m, m.ui->categoriesPanel);

  BuildTopBar(m);
  BuildBottomBar(m);
  BuildMenuCoinBank(m);
  BuildPresentPanel(m);
  BuildSettingsPanel(m);
  BuildContinuePanel(m);
  BuildDifficultyPanel(m);
  // The builder returns a component, while the UI keeps the object that owns it, as with the other
  // panels it shows and hides.
  m.ui->rateAppPanel = BuildRateUsPanel(m.canvas)->gameObject();
  // Comes last so that the coins fly over the bars and any open panel.
  BuildFlyingCoins(m);
}
