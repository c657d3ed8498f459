#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/render/texture.h"

namespace engine {
class Image;
class RawImage;
class Text;
}  // namespace engine

// One row of a picture list: two halves side by side, each a picture that takes the press, a
// progress mark with its percentage and, in the galleries, a spinner while its picture is on
// its way. Serves the galleries and the profile list (`isContinue`).
//
// A row view is a copy of the list's template, and a copy's references would still name the
// template's parts, so Awake finds the parts in its own object: children 0 and 1 are the left
// and right halves, each with its RawImage and Button, and optionally a child "Badge" (the mark,
// an Image, with a child "Percent", the label) and a child "Spinner".
class PuzzleItem : public engine::Cloneable<PuzzleItem> {
 public:
  // A gallery row's half was chosen: the menu runs the choosing procedure with it.
  using Choose = std::function<void(engine::RawImage& picture, const std::string& link)>;
  // A profile row's half was chosen, after the hand-off was given the saved slot: the menu shows
  // the picture in the difficulty preview, sets the board size and opens the difficulty panel
  // (`finished`) or the continue panel.
  using Continue = std::function<void(engine::RawImage& picture, int rowNumber, bool finished)>;

  engine::Ref<engine::RawImage> imgPuzzle1, imgPuzzle2;
  int currentIndex = 0;
  std::string assetLinkOne, assetLinkTwo;
  engine::Ref<engine::Image> percentImage1, percentImage2;
  engine::Ref<engine::Text> percentText1, percentText2;
  engine::Ref<engine::GameObject> imgObject1, imgObject2;
  int slotSaveIndex1 = 0, slotSaveIndex2 = 0;
  int rowNumber1 = 0, rowNumber2 = 0;
  bool isContinue = false;
  bool isLoadImgDone1 = false, isLoadImgDone2 = false;
  bool isFinished = false;

  Choose onChoose;
  Continue onContinue;
  engine::Ref<engine::GameObject> spinner1, spinner2;

  void Awake() override;
  // The marks grow with the screen's rescale ratio.
  void Start() override;

  void OnFillCategories(const engine::TexturePtr& sprite1, const engine::TexturePtr& sprite2);
  // Shown only while this view still shows picture `index`; then ready unless it is the
  // catalogue's failure picture.
  void onFillOne(const engine::TexturePtr& sprite1, int index);
  void onFillTwo(const engine::TexturePtr& sprite2, int index);
  // The mark with its percentage ("35%"), none at 100; nothing without a sprite.
  void OnFillProfileOne(int percent1, const engine::SpritePtr& sprite1);
  void OnFillProfileTwo(int percent2, const engine::SpritePtr& sprite2);
  void SetOffActivePercentPartOne();
  void SetOffActivePercentPartTwo();
  void OnFillLink(const std::string& _assetLinkOne, const std::string& _assetLinkTwo);
  void OnFillLinkOne(const std::string& _link) { assetLinkOne = _link; }
  void OnFillLinkTwo(const std::string& _link) { assetLinkTwo = _link; }
  // The press of a half (0 left, 1 right); a half that is not ready ignores it.
  void OpenPuzzleDifficultSelection(int index);
  void onFill(const engine::TexturePtr& sprite1, const engine::TexturePtr& sprite2);
  void OnFillProfilePuzzle(int percent1, const engine::TexturePtr& sprite1, int percent2,
                           const engine::TexturePtr& sprite2);
  // Shows or hides a half (0 left, else right).
  void SetActiveImg(bool active, int index);
  // The spinner of a half (0 left, else right), where the view has one.
  void SetLoading(int index, bool loading);

 private:
  void Bind();
  void ShowPicture(int half, const engine::TexturePtr& picture, int index);
  void ShowMark(int half, int percent, const engine::SpritePtr& sprite);
  void HideMark(int half);
};
