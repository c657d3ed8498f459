/*
 * Turns the slider's value into a step, and the step into a grid size, a grid picture and a size
 * text. The step is read from the slider again for each use, so piecesMode is only a record of the
 * last GetRowNumber. The rotation choice lives in isRotate and is copied to PassInformation on
 * each toggle or on request.
 */
#include "menu/difficult_selection_ui.h"

#include <cmath>
#include <string>

#include "board/pass_information.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

int DifficultSelectionUI::RowsOfStep(int step) {
  static constexpr int kRows[kSteps] = {6, 8, 10, 11, 12, 20};
  return step >= 1 && step <= kSteps ? kRows[step - 1] : 0;
}

int DifficultSelectionUI::Step() const {
  if (!piecesSlider) return 0;
  // The fraction is dropped: 3.9 is step 3, which RowsOfStep turns into 10.
  return static_cast<int>(std::trunc(piecesSlider->value()));
}

void DifficultSelectionUI::ChangeImagePreview(const engine::RawImage& _image) {
  if (imagePreview) imagePreview->texture = _image.texture;
}

int DifficultSelectionUI::GetRowNumber() {
  piecesMode = Step();
  return RowsOfStep(piecesMode);
}

engine::TexturePtr DifficultSelectionUI::GetImagePreview() const {
  return imagePreview ? imagePreview->texture : nullptr;
}

void DifficultSelectionUI::ChangeImagePuzzlePreviewLine() {
  const int step = Step();
  // A step without a sprite keeps the former grid; the text below still changes.
  if (puzzlePreviewLineImage && step >= 1 && step <= static_cast<int>(puzzlePreviewLine.size()))
    puzzlePreviewLineImage->sprite = puzzlePreviewLine[step - 1];
  if (sizeText) {
    const int rows = RowsOfStep(step);
    const std::string n = std::to_string(rows);
    sizeText->text = n + " x " + n + "  \xC2\xB7  " + std::to_string(rows * rows) + " pieces";
  }
}

void DifficultSelectionUI::RotateButton() {
  const bool on = !isRotate;
  if (auto pass = PassInformation::Instance()) pass->isRotatingGameMode = on;
  if (enableRotateButton) enableRotateButton->SetActive(on);
  if (disableRotateButton) disableRotateButton->SetActive(!on);
  isRotate = on;
}

void DifficultSelectionUI::SetIsRotatingMode() {
  if (auto pass = PassInformation::Instance()) pass->isRotatingGameMode = isRotate;
}
