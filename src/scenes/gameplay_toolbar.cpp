/*
 * Builds the game scene's buttons, pop-up panels and coin decorations, and stores in the
 * GameManager the objects and icons it works with later. Presses go back to the manager in two
 * ways: as a numbered toolbar action or as a direct call of one of its methods. BuildToolbar makes
 * the hint and settings buttons, the sliding extension, the notification and the background
 * picker; BuildGamePanels makes the modal panels and the flying coins. The manager's background
 * array must be filled before BuildToolbar runs, since the picker makes one swatch for each entry.
 */
#include "scenes/gameplay_toolbar.h"

#include <functional>
#include <string>
#include <vector>

#include "board/game_config.h"
#include "board/game_layers.h"
#include "game/game_manager.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "scenes/coin_bank_panel.h"
#include "scenes/palette.h"
#include "scenes/rate_us_panel.h"
#include "scenes/rect_collider_fit.h"
#include "scenes/scene_geometry.h"
#include "scenes/stand_on_banner.h"
#include "scenes/ui_kit.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
namespace geo = scene_geometry;
using ui_kit::At;

namespace {

// The rail above the dock, in the band where a piece dropped is lifted out of (below 40 % of the
// screen), so a piece rarely rests under the extension.
constexpr float kRailHeight = 240.0f;
// The width fits three buttons centred 180 units apart, at 100, 280 and 460, with 100 left at
// either end. A change here has to go with those positions in BuildExtension.
constexpr float kExtensionWidth = 560.0f, kExtensionHeight = 190.0f;
constexpr float kTabWidth = 130.0f;
constexpr Vector2 kCardSize{920, 1000};
constexpr Vector2 kConfirmCardSize{920, 620};
constexpr int kFlyingCoins = 5;  // the fifth lands last and carries a flight's callback

using Handler = void (GameManager::*)();

// Wraps a manager method without arguments as a button callback. The reference is tested at the
// press, not when the button is built, so an empty one makes the press do nothing.
std::function<void()> Call(const Ref<GameManager>& gm, Handler handler) {
  return [gm, handler] {
    if (gm) ((*gm).*handler)();
  };
}

// Like Call, but for actions the manager tells apart by number. Several buttons may send the same
// number, as a panel's opener and its close button do.
std::function<void()> Toolbar(const Ref<GameManager>& gm, int index) {
  return [gm, index] {
    if (gm) gm->InGameButton(index);
  };
}

// An icon that is only looked at: it takes no raycasts, so presses go to whatever lies under it,
// and it keeps its proportions inside the given rectangle.
Ref<engine::Image> Decoration(const std::string& name, engine::Transform* parent,
                              const ui_kit::Place& place, const std::string& icon) {
  auto image = ui_kit::Node(name, parent, place)->AddComponent<engine::Image>();
  image->sprite = ui_kit::LoadIcon(icon);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// A press on this UI node takes no piece lying under it (the pieces ask for the layer).
void ShieldPieces(GameObject& go) {
  // The layer and the collider work together: the collider gives physics queries something to hit
  // over the UI, and the layer tells it from a piece. Only this object gets them, so a child
  // reaching outside its rectangle needs its own shield.
  go.layer = GameLayers::ExtensionPanel.index;
  go.AddComponent<engine::BoxCollider2D>();
  go.AddComponent<RectColliderFit>();
}

// Marks the background in use among the picker's swatches.
class BackgroundPicker : public engine::Component {
 public:
  // The position in this list is the background's number, so frames must be added in the order of
  // the manager's array.
  std::vector<Ref<engine::Image>> frames;
  // Marks anew each time the picker is shown, so the accent follows the saved choice even if it
  // changed meanwhile.
  void OnEnable() override { Mark(); }
  void Mark() {
    const int chosen = engine::PlayerPrefs::GetInt(GameConfig::PREF_BACKGROUND, 0);
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i])
        frames[i]->color = static_cast<int>(i) == chosen ? palette::kAccent : palette::kSurface;
  }
};

void BuildBackgroundPicker(engine::Transform* canvas, GameManager& gm,
                           const Ref<GameManager>& ref) {
  // The same share of the screen as the tray's strip, so the open picker covers the dock.
  const float top = geo::kDockHeight / geo::kCanvasHeight;
  auto picker =
      ui_kit::Node("BackgroundScroll", canvas, {{0, 0}, {1, top}, {0.5f, 0}, {0, 0}, {0, 0}});
  // Hidden before the marking component is added, so its first marking comes when the picker is
  // opened, with the frames already in place.
  picker->SetActive(false);
  auto stand = picker->AddComponent<StandOnBanner>();
  stand->top = top;
  auto image = picker->AddComponent<engine::Image>();
  auto sprite = engine::Sprite::FromTexture(board_art::RoundedTopStrip(256, 128, 40));
  // Slicing leaves the 48-pixel corners at the top unstretched, while the rest grows to the
  // picker's size.
  sprite->borderL = sprite->borderR = sprite->borderT = 48;
  sprite->borderB = 8;
  image->sprite = sprite;
  image->type = engine::Image::Type::Sliced;
  image->color = palette::kDock;
  ShieldPieces(*picker);

  engine::Transform* p = picker->transform();
  auto title = ui_kit::Label("BackgroundTitle", p, At({0, 1}, {300, -95}, {480, 90}), "Background",
                             56, true);
  title->alignment = engine::Text::Alignment::MiddleLeft;
  ui_kit::IconButton("InGameButton(2)/close", p, {1, 1}, {-130, -95}, ui_kit::LoadIcon("close"),
                     Toolbar(ref, static_cast<int>(GameConfig::IngameButton::CHANGE_BACKGROUND)));

  auto marks = picker->AddComponent<BackgroundPicker>();
  Ref<BackgroundPicker> marksRef = marks;
  for (int i = 0; i < static_cast<int>(gm.backgroundArray.size()); ++i) {
    // Five columns, 200 units apart around the centre: background 0 lands at (-400, 410),
    // background 7 in column 2 of row 1 at (0, 150). Only two heights exist, so the layout has
    // room for ten backgrounds.
    const int column = i % 5, row = i / 5;
    auto frame = ui_kit::Panel(
        "ChangeBackGroundButton(" + std::to_string(i) + ")", p,
        At({0.5f, 0}, {(column - 2) * 200.0f, row == 0 ? 410.0f : 150.0f}, {180, 240}));
    // Inset by 12 units on each side, which leaves a rim of the frame visible to carry the mark's
    // colour.
    auto swatch = ui_kit::Node("Swatch", frame->transform(),
                               {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, -24}})
                      ->AddComponent<engine::Image>();
    swatch->sprite = gm.backgroundArray[i];
    swatch->raycastTarget = false;
    auto button = frame->AddComponent<engine::Button>();
    // The frame takes the press but the swatch shows it, so the button's tint does not disturb the
    // colour Mark gives the frame.
    button->targetGraphic = swatch;
    button->onClick.push_back([ref, marksRef, i] {
      if (ref) ref->ChangeBackGroundButton(i);
      // Mark reads the saved preference, so it has to come after the manager has handled the
      // choice.
      if (marksRef) marksRef->Mark();
    });
    marks->frames.push_back(frame->GetComponent<engine::Image>());
  }
  gm.backgroundScroll = picker;
}

void BuildExtension(engine::Transform* rail, GameManager& gm, const Ref<GameManager>& ref) {
  // Its left edge at the screen's right edge while closed; open, it has slid in by its width.
  auto ext =
      ui_kit::Node("ExtensionPanel", rail,
                   {{1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0}, {kExtensionWidth, kExtensionHeight}});
  ShieldPieces(*ext);
  // One rounded card behind the tab and the buttons, running past the screen's edge.
  auto back =
      ui_kit::Node("ExtensionBackground", ext->transform(),
                   {{0, 0}, {1, 1}, {0.5f, 0.5f}, {(80 - kTabWidth) / 2, 0}, {kTabWidth + 80, 0}});
  // Wider than the panel by the tab's 130 and 80 more, 770 in all, and shifted by (80 - 130) / 2 =
  // -25. It therefore reaches 130 units past the panel's left edge, behind the tab, and 80 past
  // the right one, so no gap opens there.
  ui_kit::AddPanel(*back, palette::kDock);

  auto tab = ui_kit::Node("InGameButton(6)", ext->transform(),
                          {{0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0, 0}, {kTabWidth, kExtensionHeight}});
  tab->AddComponent<engine::Image>()->color = palette::kFadedOut;  // takes the press
  // The tab hangs outside the panel's left edge, where the panel's own collider does not reach.
  ShieldPieces(*tab);
  auto arrow = Decoration("Arrow", tab->transform(), At({0.5f, 0.5f}, {12, 0}, {92, 92}), "arrow");
  auto button = tab->AddComponent<engine::Button>();
  button->targetGraphic = arrow;
  button->onClick.push_back(Toolbar(ref, 6));
  gm.arrowImage = arrow;

  // Makes one button of the extension and returns its image, so the manager can swap the icon
  // between the on and off looks.
  auto item = [&](int index, float x, const engine::SpritePtr& icon) {
    auto go = ui_kit::IconButton("InGameButton(" + std::to_string(index) + ")", ext->transform(),
                                 {0, 0.5f}, {x, 0}, icon, Toolbar(ref, index));
    return go->GetComponent<engine::Image>();
  };
  using B = GameConfig::IngameButton;
  gm.imageLock = ui_kit::LoadIcon("lock_on");
  gm.imageUnlock = ui_kit::LoadIcon("lock_off");
  // The lock starts with its unlocked look, and the background and preview buttons with their off
  // looks.
  gm.lockIconButton = item(static_cast<int>(B::LOCK), 100, gm.imageUnlock);
  gm.backgroundButtonOn = ui_kit::LoadIcon("background_on");
  gm.backgroundButtonOff = ui_kit::LoadIcon("background_off");
  gm.backgroundButtonImage =
      item(static_cast<int>(B::CHANGE_BACKGROUND), 280, gm.backgroundButtonOff);
  gm.previewButtonOn = ui_kit::LoadIcon("preview_on");
  gm.previewButtonOff = ui_kit::LoadIcon("preview_off");
  gm.previewButtonImage = item(static_cast<int>(B::PREVIEW), 460, gm.previewButtonOff);
  gm.extensionTransform = engine::RefTo(ext->transform());
}

// The short message over the board: text on a half-see-through pill, both faded in and out.
void BuildNotification(engine::Transform* rail, GameManager& gm) {
  auto pill = ui_kit::Panel("PopUpNotification", rail, At({0.5f, 1}, {0, 110}, {720, 120}),
                            palette::kSurface);
  auto image = pill->GetComponent<engine::Image>();
  // Only the alpha is cleared; the colour stays, so fading in needs no more than raising the
  // alpha.
  image->color.a = 0;
  image->raycastTarget = false;
  auto text = ui_kit::Label("TextNotification", pill->transform(),
                            {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0}}, "", 54, true);
  text->color.a = 0;
  text->raycastTarget = false;
  // The text is switched off separately from its pill, so showing a message means activating both
  // objects.
  text->gameObject()->SetActive(false);
  pill->SetActive(false);
  gm.popUpNotification = image;
  gm.textNotification = text;
}

void BuildHintButton(engine::Transform* dock, GameManager& gm, const Ref<GameManager>& ref) {
  auto hint = ui_kit::IconButton("InGameButton(3)", dock, {1, 0}, {-310, geo::kToolbarY},
                                 ui_kit::LoadIcon("hint"),
                                 Toolbar(ref, static_cast<int>(GameConfig::IngameButton::HINT)));
  engine::Transform* h = hint->transform();
  // The price on a badge at the button's foot, or the video that pays for the hint instead.
  auto price = ui_kit::Panel("HintPrice", h, At({0.5f, 0}, {14, 6}, {116, 58}), palette::kCard);
  price->GetComponent<engine::Image>()->raycastTarget = false;
  auto label = ui_kit::Label("HintPriceText", price->transform(),
                             {{0, 0}, {1, 1}, {0.5f, 0.5f}, {12, 0}, {-24, 0}}, "", 40, true);
  label->raycastTarget = false;
  auto coin = Decoration("HintCoinIcon", h, At({0.5f, 0}, {-40, 6}, {54, 54}), "coin");
  auto watch = Decoration("HintWatchIcon", h, At({0.5f, 0}, {0, 4}, {92, 92}), "watch_ad");
  // This field gets the whole price badge, so hiding it hides the label too. The coin and the
  // video icon are children of the button, not of the badge, and have to be switched on their own.
  gm.textCoinAmount = price;
  gm.coinIcon = coin->gameObject();
  gm.watchIcon = watch->gameObject();
}

// A card on a dimmed backdrop over the whole canvas, hidden; the card is the answer.
engine::Transform* ModalCard(const std::string& name, engine::Transform* canvas, Vector2 size,
                             Ref<GameObject>& panelOut) {
  auto panel = ui_kit::Node(name, canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  panel->SetActive(false);
  // The backdrop fills the canvas and has no button, so a press beside the card does not close the
  // panel.
  panel->AddComponent<engine::Image>()->color = palette::kDim;
  panelOut = panel;
  return ui_kit::Panel(name + "Card", panel->transform(), At({0.5f, 0.5f}, {0, 0}, size),
                       palette::kCard)
      ->transform();
}

void BuildSettingPanel(engine::Transform* canvas, GameManager& gm, const Ref<GameManager>& ref) {
  engine::Transform* card = ModalCard("SettingPanel", canvas, kCardSize, gm.settingPanel);
  ui_kit::Label("SettingTitle", card, At({0.5f, 1}, {0, -120}, {640, 110}), "Settings", 80, true);
  // The switch showing the music calls SoundEffectButton, the one showing the effects
  // MusicButton: the handlers' names are crossed, their rows are not.
  auto row = [&](const std::string& text, float y, const std::string& name, Handler handler,
                 const engine::SpritePtr& icon) {
    // The label and its switch share the same height below the card's top, which keeps them on one
    // line.
    auto label =
        ui_kit::Label(name + "Label", card, At({0, 1}, {320, y}, {480, 100}), text, 56, false);
    label->alignment = engine::Text::Alignment::MiddleLeft;
    return ui_kit::IconButton(name, card, {1, 1}, {-170, y}, icon, Call(ref, handler))
        ->GetComponent<engine::Image>();
  };
  // The sound fields hold the music icons and the music fields those of the effects, to match the
  // crossed handlers. Icons, image field and handler of a row must be changed together, or a
  // switch shows the wrong state.
  gm.soundOn = ui_kit::LoadIcon("music_on");
  gm.soundOff = ui_kit::LoadIcon("music_off");
  gm.soundButtonImg =
      row("Music", -300, "SoundEffectButton", &GameManager::SoundEffectButton, gm.soundOn);
  gm.musicOn = ui_kit::LoadIcon("sfx_on");
  gm.musicOff = ui_kit::LoadIcon("sfx_off");
  gm.musicButtonImg =
      row("Sound effects", -480, "MusicButton", &GameManager::MusicButton, gm.musicOn);
  ui_kit::Button("RateAppButton", card, At({0.5f, 1}, {0, -680}, {640, 150}), "Rate us", 60,
                 ui_kit::kButtonOn, Call(ref, &GameManager::RateAppButton));
  ui_kit::Button("PolicyButton", card, At({0.5f, 1}, {0, -855}, {640, 150}), "Privacy policy", 56,
                 ui_kit::kButtonOff, Call(ref, &GameManager::PolicyButton));
  // Sends the same call as the settings button that opens the panel.
  ui_kit::IconButton("SettingButton/close", card, {1, 1}, {-100, -100}, ui_kit::LoadIcon("close"),
                     Call(ref, &GameManager::SettingButton));
}

void BuildConfirmPanel(engine::Transform* canvas, GameManager& gm, const Ref<GameManager>& ref) {
  engine::Transform* card =
      ModalCard("ConfirmGoToMenuPanel", canvas, kConfirmCardSize, gm.confirmGoToMenuPanel);
  ui_kit::Label("ConfirmTitle", card, At({0.5f, 1}, {0, -130}, {840, 110}), "Leave this puzzle?",
                72, true);
  ui_kit::Label("ConfirmText", card, At({0.5f, 1}, {0, -250}, {840, 80}),
                "Your board is saved for later.", 46, false);
  // Staying sends number 5 again, the one the home button sends to ask the question; only "Leave"
  // calls BackToHome.
  ui_kit::Button("InGameButton(5)/close", card, At({0.5f, 0}, {-210, 140}, {380, 150}), "Stay", 60,
                 ui_kit::kButtonOff, Toolbar(ref, 5));
  ui_kit::Button("BackToHome", card, At({0.5f, 0}, {210, 140}, {380, 150}), "Leave", 60,
                 ui_kit::kButtonOn, Call(ref, &GameManager::BackToHome));
}

}  // namespace

void BuildToolbar(engine::Transform* canvas, engine::Transform* dock, GameManager& gm) {
  const Ref<GameManager> ref = engine::RefTo(&gm);
  BuildHintButton(dock, gm, ref);
  ui_kit::IconButton("SettingButton", canvas, {0, 1}, {130, -110}, ui_kit::LoadIcon("settings"),
                     Call(ref, &GameManager::SettingButton));

  // The rail's anchors are shares of the canvas height, from the dock's top to 240 reference units
  // above it, so it stays on the dock on a taller canvas. The banner component gets the same two
  // shares and must agree with them.
  const float bottom = geo::kDockHeight / geo::kCanvasHeight;
  const float top = (geo::kDockHeight + kRailHeight) / geo::kCanvasHeight;
  auto rail =
      ui_kit::Node("ToolbarRail", canvas, {{0, bottom}, {1, top}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto stand = rail->AddComponent<StandOnBanner>();
  stand->bottom = bottom;
  stand->top = top;
  BuildExtension(rail->transform(), gm, ref);
  BuildNotification(rail->transform(), gm);
  BuildBackgroundPicker(canvas, gm, ref);
}

void BuildGamePanels(engine::Transform* canvas, GameManager& gm) {
  const Ref<GameManager> ref = engine::RefTo(&gm);
  BuildSettingPanel(canvas, gm, ref);
  // The panel is given the same manager call that the coin balance's button makes.
  gm.coinBankPanel =
      BuildCoinBankPanel(canvas, Call(ref, &GameManager::OpenCoinBankButton))->gameObject();
  BuildConfirmPanel(canvas, gm, ref);
  // Over the settings, which open it.
  gm.rateAppPanel = BuildRateUsPanel(canvas)->gameObject();

  // Emptied first, so building again does not leave earlier coins in the list.
  gm.coinFlyingContainer.clear();
  for (int i = 0; i < kFlyingCoins; ++i) {
    // Every coin is made hidden at the canvas centre, after the panels above, so it is drawn over
    // them.
    auto coin = Decoration("FlyingCoin", canvas, At({0.5f, 0.5f}, {0, 0}, {96, 96}), "coin");
    coin->gameObject()->SetActive(false);
    gm.coinFlyingContainer.push_back(coin->gameObject());
  }
}
