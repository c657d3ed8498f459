/*
 * Builds the panel where the player picks the number of pieces and whether they are turned. The
 * picture preview with its grid overlay, the slider and the rotate button are wired to a
 * DifficultSelectionUI on the panel's object, while start and close run the caller's functions.
 * The returned view holds the parts the caller needs later: panel, controller, control group,
 * start caption and spinner. The controller's fields are filled first, and its refresh is called
 * at the very end.
 */
#include "scenes/difficulty_panel.h"

#include "menu/difficult_selection_ui.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "scenes/menu_art.h"
#include "scenes/palette.h"
#include "scenes/panel_kit.h"
#include "scenes/ui_kit.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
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

DifficultyPanelView BuildDifficultyPanelView(Transform* canvas, std::function<void()> start,
                                             const std::string& closeName,
                                             std::function<void()> close) {
  DifficultyPanelView view;
  Ref<GameObject> card;
  // Modal also hands back the card through its last argument; everything below is built on that
  // card.
  view.panel = Modal("DifficultSelectionPanel", canvas, {960, 1760}, card);
  Transform* c = card->transform();
  auto ui = view.panel->AddComponent<DifficultSelectionUI>();
  view.ui = ui;
  Title("DifficultyTitle", c, "Choose the pieces");

  auto preview = ui_kit::Node("ImagePreview", c, At({0.5f, 1}, {0, -590}, {780, 780}));
  ui->imagePreview = preview->AddComponent<engine::RawImage>();
  ui->imagePreview->raycastTarget = false;
  // A child of the preview, stretched over it, so the grid lies on the picture and follows its
  // size.
  auto grid = ui_kit::Node("PuzzlePreviewLine", preview->transform(), Stretch());
  ui->puzzlePreviewLineImage = AddImage(grid, nullptr);
  // One overlay per step in order, so step s is at index s - 1.
  for (int step = 1; step <= DifficultSelectionUI::kSteps; ++step)
    ui->puzzlePreviewLine.push_back(menu_art::GridOverlay(DifficultSelectionUI::RowsOfStep(step)));
  RoundCorners(preview->transform(), 30, palette::kCard);

  ui->sizeText = ui_kit::Label("SizeText", c, At({0.5f, 1}, {0, -1055}, {800, 80}), "", 54, true);

  // Still while the game scene is prepared.
  auto controls = ui_kit::Node("DifficultyControls", c, Stretch());
  // Holds the slider, the step numbers and the rotate button, so one switch stills them all. Start
  // and close are on the card outside it and are not affected.
  view.controls = controls->AddComponent<engine::CanvasGroup>();
  Transform* k = controls->transform();
  auto sliderGo =
      ui_kit::Node("ChangeImagePuzzlePreviewLine", k, At({0.5f, 1}, {0, -1160}, {760, 230}));
  // The whole strip takes the finger, the step numbers under the track too.
  AddImage(sliderGo, nullptr, {0, 0, 0, 0}, true);
  // Drawn under fill and handle, which are added later. It ignores presses, as do they, and leaves
  // them to the strip.
  auto track =
      ui_kit::Panel("Track", sliderGo->transform(),
                    {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 22}}, palette::kSurface);
  track->GetComponent<engine::Image>()->raycastTarget = false;
  // Inset by half the handle, so the handle reaches the track's ends and no further.
  auto fillArea = ui_kit::Node("FillArea", sliderGo->transform(),
                               {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-80, 22}});
  auto fill = ui_kit::Panel("Fill", fillArea->transform(), Stretch(), palette::kAccent);
  fill->GetComponent<engine::Image>()->raycastTarget = false;
  // Narrower than the strip by 80, which is 40 at each end. The handle below reaches 40 beyond its
  // anchors on both sides, so it is 80 wide.
  auto handleArea = ui_kit::Node("HandleArea", sliderGo->transform(),
                                 {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-80, 90}});
  auto handle =
      ui_kit::Panel("Handle", handleArea->transform(), Stretch({-40, 0}, {40, 0}), palette::kText);
  handle->GetComponent<engine::Image>()->raycastTarget = false;
  auto slider = sliderGo->AddComponent<engine::Slider>();
  slider->minValue = 1;
  slider->maxValue = DifficultSelectionUI::kSteps;
  // The value is a step number and not a count of pieces; RowsOfStep turns a step into rows.
  slider->wholeNumbers = true;
  slider->fillRect = engine::RefTo(RT(fill));
  slider->handleRect = engine::RefTo(RT(handle));
  // Set without notice, so nothing is refreshed while the panel is half built; the call at the end
  // does that.
  slider->SetValueWithoutNotify(3);
  ui->piecesSlider = slider;
  slider->onValueChanged.push_back(
      [weak = std::weak_ptr<DifficultSelectionUI>(ui.shared())](float) {
        // The slider is held by the controller through piecesSlider, so its listener holds the
        // controller only weakly and does nothing once it is gone.
        auto d = weak.lock();
        if (d && !d->IsDestroyed()) d->ChangeImagePuzzlePreviewLine();
      });
  for (int step = 1; step <= DifficultSelectionUI::kSteps; ++step) {
    // Spreads the numbers evenly over 760 units. The divisor needs at least two steps.
    const float x = -380 + 760.0f * (step - 1) / (DifficultSelectionUI::kSteps - 1);
    auto tick =
        ui_kit::Label("Step" + std::to_string(step), k, At({0.5f, 1}, {x, -1232}, {110, 56}),
                      std::to_string(DifficultSelectionUI::RowsOfStep(step)), 38, false);
    tick->color = palette::kTextMuted;
    tick->raycastTarget = false;  // the slider under it takes the press
  }

  auto rotate = ui_kit::Node("RotateButton", k, At({0.5f, 1}, {0, -1380}, {620, 130}));
  // A transparent image that takes the press for the whole button, since both looks below have
  // their raycasts off.
  AddImage(rotate, nullptr, {0, 0, 0, 0}, true);
  auto rb = rotate->AddComponent<engine::Button>();
  rb->onClick.push_back(On(ui, [](DifficultSelectionUI& d) { d.RotateButton(); }));
  // Both looks fill the same place, and switching between them is a matter of which one is active.
  // The first round builds the accent look for on, the second the plain one for off.
  for (bool on : {true, false}) {
    auto look = ui_kit::Panel(on ? "EnableRotate" : "DisableRotate", rotate->transform(), Stretch(),
                              on ? palette::kAccent : palette::kSurface);
    look->GetComponent<engine::Image>()->raycastTarget = false;
    auto icon = ui_kit::Node("Icon", look->transform(), At({0, 0.5f}, {80, 0}, {100, 100}));
    AddImage(icon, ui_kit::LoadIcon(on ? "rotate" : "rotate_off"));
    auto label = ui_kit::Label("Label", look->transform(),
                               {{0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-160, 0}},
                               on ? "Turned pieces: on" : "Turned pieces: off", 48, true);
    label->color = on ? palette::kTextOnAccent : palette::kText;
    (on ? ui->enableRotateButton : ui->disableRotateButton) = look;
  }
  // Only the off look shows at first.
  ui->enableRotateButton->SetActive(false);

  auto startButton = ui_kit::Button("StartButton", c, At({0.5f, 0}, {0, 140}, {620, 160}), "", 64,
                                    ui_kit::kButtonOn, std::move(start));
  // The caption is looked up by the name the button gave it, so this has to come before the
  // renaming on the next line.
  auto caption = startButton->transform()->Find("Label")->owner();
  caption->name = "StartImage";
  caption->GetComponent<engine::Text>()->text = "Start";
  view.startImage = engine::RefTo(caption);
  // Lies on the start button, hidden. The caller gets both it and the caption, and can show one in
  // place of the other.
  auto spinner = Spinner("LoadingProgress", startButton->transform(), {0, 0}, 100, "spinner");
  spinner->SetActive(false);
  view.loadingProgress = spinner;

  Close(closeName, c, std::move(close));
  // The starting value was set without notice, so the first refresh is called by hand. It comes
  // last, when slider, overlays and size label are all in place.
  ui->ChangeImagePuzzlePreviewLine();
  return view;
}
