#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/render/texture.h"

namespace engine {
class GameObject;
class Image;
class RawImage;
class Slider;
class Text;
}  // namespace engine

// The difficulty panel: the chosen picture, a slider of six steps for the pieces per side with
// the grid of that size over the picture, and the rotation-mode toggle. The menu has one, and the
// game scene's new-game view another.
class DifficultSelectionUI : public engine::Component {
 public:
  static constexpr int kSteps = 6;
  // Pieces per side of slider steps 1 to 6; 0 for any other step.
  static int RowsOfStep(int step);

  engine::Ref<engine::RawImage> imagePreview;
  engine::Ref<engine::Slider> piecesSlider;
  std::vector<engine::SpritePtr> puzzlePreviewLine;  // the grid of step s at s - 1
  engine::Ref<engine::Image> puzzlePreviewLineImage;
  engine::Ref<engine::GameObject> enableRotateButton, disableRotateButton;
  int piecesMode = 0;
  bool isRotate = false;
  bool isFinishedDownload = false;
  // The size in words under the slider ("10 x 10 · 100 pieces"); may be absent.
  engine::Ref<engine::Text> sizeText;

  void ChangeImagePreview(const engine::RawImage& _image);
  // Pieces per side from the slider; remembers the step in piecesMode.
  int GetRowNumber();
  engine::TexturePtr GetImagePreview() const;
  engine::Ref<engine::RawImage> GetRawImgPreview() const { return imagePreview; }
  // On every slider change: the grid of the step over the picture, and the size in words.
  void ChangeImagePuzzlePreviewLine();
  void RotateButton();
  // The hand-off's rotation mode becomes the toggle's.
  void SetIsRotatingMode();

 private:
  int Step() const;
};
