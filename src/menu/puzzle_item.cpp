/*
 * Runs one list row of two picture tiles: finds the tiles' parts, shows pictures, spinners and
 * marks, and turns a press into a start. The owner sets currentIndex and the links or slots first,
 * then delivers pictures as they load; a picture whose position does not fit currentIndex is
 * ignored. A half answers presses only once a real picture has set its done flag. The press then
 * goes to onChoose with the link or, for a saved board, writes its slot to PassInformation and
 * goes to onContinue.
 */
#include "menu/puzzle_item.h"

#include <memory>

#include "board/common_ultilities.h"
#include "board/pass_information.h"
#include "data/data_manager.h"
#include "data/image_link_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// Compares the texture object itself, not its content. Without a catalogue or a failure picture in
// it, no picture counts as a failure.
bool IsFailurePicture(const engine::TexturePtr& picture) {
  auto catalogue = ImageLinkManager::Instance();
  return catalogue && catalogue->failedToLoadImage && picture == catalogue->failedToLoadImage;
}

engine::GameObject* ChildNamed(engine::GameObject* parent, const char* name) {
  engine::Transform* t = parent ? parent->transform()->Find(name) : nullptr;
  return t ? t->gameObjectPtr() : nullptr;
}

}  // namespace

void PuzzleItem::Awake() { Bind(); }

// The halves are the row's first two children, in order. Badge, label and spinner are optional: a
// missing one leaves its member as it was, and the methods below test for it.
void PuzzleItem::Bind() {
  engine::Transform* row = transform();
  for (int half = 0; half < 2 && half < row->childCount(); ++half) {
    engine::GameObject* go = row->GetChild(half)->gameObjectPtr();
    (half ? imgObject2 : imgObject1) = engine::RefTo(go);
    (half ? imgPuzzle2 : imgPuzzle1) = go->GetComponent<engine::RawImage>();
    if (engine::GameObject* badge = ChildNamed(go, "Badge")) {
      (half ? percentImage2 : percentImage1) = badge->GetComponent<engine::Image>();
      if (engine::GameObject* label = ChildNamed(badge, "Percent"))
        (half ? percentText2 : percentText1) = label->GetComponent<engine::Text>();
    }
    if (engine::GameObject* spinner = ChildNamed(go, "Spinner"))
      (half ? spinner2 : spinner1) = engine::RefTo(spinner);
    // The copied handler would press the template's row.
    if (auto button = go->GetComponent<engine::Button>()) {
      // Weak, because the button belongs to this row's own child: a strong pointer would make a
      // cycle that keeps the row alive.
      std::weak_ptr<PuzzleItem> self = std::static_pointer_cast<PuzzleItem>(shared_from_this());
      // The assignment replaces the handlers instead of adding one, so binding again does not
      // double a press.
      button->onClick = {[self, half] {
        if (auto item = self.lock(); item && !item->IsDestroyed())
          item->OpenPuzzleDifficultSelection(half);
      }};
    }
  }
}

void PuzzleItem::Start() {
  const float r = CommonUltilities::GetRescaleRatio();
  for (const auto& mark : {percentImage1, percentImage2}) {
    if (!mark) continue;
    auto* rt = static_cast<engine::RectTransform*>(mark->transform());
    // Multiplies the current size, so a second run would scale again: 40 at a ratio of 1.5 becomes
    // 60, then 90.
    rt->SetSizeDelta(rt->sizeDelta() * r);
  }
}

// A null placeholder leaves the half's old picture in place, but both halves lose their done flag
// either way.
void PuzzleItem::OnFillCategories(const engine::TexturePtr& sprite1,
                                  const engine::TexturePtr& sprite2) {
  if (sprite1 && imgPuzzle1) imgPuzzle1->texture = sprite1;
  if (sprite2 && imgPuzzle2) imgPuzzle2->texture = sprite2;
  isLoadImgDone1 = isLoadImgDone2 = false;
}

void PuzzleItem::ShowPicture(int half, const engine::TexturePtr& picture, int index) {
  // Row 3 takes 6 on the left and 7 on the right; any other position is a late answer for a row
  // this view no longer shows.
  if (!picture || index != 2 * currentIndex + half) return;
  auto& image = half ? imgPuzzle2 : imgPuzzle1;
  if (image) image->texture = picture;
  // The failure picture is shown without setting the flag, so a press on it does nothing.
  if (!IsFailurePicture(picture)) (half ? isLoadImgDone2 : isLoadImgDone1) = true;
}

void PuzzleItem::onFillOne(const engine::TexturePtr& sprite1, int index) {
  ShowPicture(0, sprite1, index);
}

void PuzzleItem::onFillTwo(const engine::TexturePtr& sprite2, int index) {
  ShowPicture(1, sprite2, index);
}

// Without a sprite the mark stays as it is, shown or hidden.
void PuzzleItem::ShowMark(int half, int percent, const engine::SpritePtr& sprite) {
  if (!sprite) return;
  const auto& mark = half ? percentImage2 : percentImage1;
  const auto& label = half ? percentText2 : percentText1;
  if (mark) {
    mark->sprite = sprite;
    Show(mark->gameObject(), true);
  }
  if (!label) return;
  // A finished board shows the badge alone, while 99 shows the badge with "99%".
  if (percent == 100) {
    Show(label->gameObject(), false);
    return;
  }
  label->text = std::to_string(percent) + "%";
  Show(label->gameObject(), true);
}

void PuzzleItem::HideMark(int half) {
  const auto& mark = half ? percentImage2 : percentImage1;
  const auto& label = half ? percentText2 : percentText1;
  if (label) Show(label->gameObject(), false);
  if (mark) Show(mark->gameObject(), false);
}

void PuzzleItem::OnFillProfileOne(int percent1, const engine::SpritePtr& sprite1) {
  ShowMark(0, percent1, sprite1);
}

void PuzzleItem::OnFillProfileTwo(int percent2, const engine::SpritePtr& sprite2) {
  ShowMark(1, percent2, sprite2);
}

void PuzzleItem::SetOffActivePercentPartOne() { HideMark(0); }
void PuzzleItem::SetOffActivePercentPartTwo() { HideMark(1); }

void PuzzleItem::OnFillLink(const std::string& _assetLinkOne, const std::string& _assetLinkTwo) {
  assetLinkOne = _assetLinkOne;
  assetLinkTwo = _assetLinkTwo;
}

void PuzzleItem::OpenPuzzleDifficultSelection(int index) {
  if (index != 0 && index != 1) return;
  // Until the half's own picture is in, the tile shows a placeholder or the failure picture, and
  // there is nothing to hand on.
  if (!(index ? isLoadImgDone2 : isLoadImgDone1)) return;
  const auto& image = index ? imgPuzzle2 : imgPuzzle1;
  if (!image) return;
  const std::string& link = index ? assetLinkTwo : assetLinkOne;
  if (!isContinue) {
    if (onChoose) onChoose(*image, link);
    return;
  }
  // Counts in the save file's whole slot list, not in the tab's list, so the row's position cannot
  // stand in for it.
  const int k = index ? slotSaveIndex2 : slotSaveIndex1;
  auto data = DataManager::Instance();
  const auto* slots = data ? &data->saveFile.saveSlotList : nullptr;
  // A slot that went away since the row was filled (the save file was read again) is not
  // continued.
  if (!slots || k < 0 || k >= static_cast<int>(slots->size())) return;
  const SaveSlot& slot = (*slots)[k];
  // Read from the slot as it is now, not from the isFinished the row was filled with.
  const bool finished = slot.percentFinish == 100;
  if (auto pass = PassInformation::Instance()) {
    pass->SetSlotNumber(k);
    pass->SetContentLink(link);
    pass->SetIsRotatingMode(slot.isRotating);
    // Receives true for a board still in progress: a slot at 60 percent passes true, one at 100
    // passes false and also sets the new-game flag. An unfinished slot leaves that flag untouched.
    pass->SetIsCompletedMode(!finished);
    if (finished) pass->SetIsNewGame(true);
  }
  if (onContinue) onContinue(*image, index ? rowNumber2 : rowNumber1, finished);
}

// Unlike OnFillCategories, a null picture here clears the half's texture, and the done flags keep
// their values.
void PuzzleItem::onFill(const engine::TexturePtr& sprite1, const engine::TexturePtr& sprite2) {
  if (imgPuzzle1) imgPuzzle1->texture = sprite1;
  if (imgPuzzle2) imgPuzzle2->texture = sprite2;
}

// Shows both marks with the plain number, so 100 appears as "100" instead of being hidden as
// ShowMark does. The badge sprites are not changed.
void PuzzleItem::OnFillProfilePuzzle(int percent1, const engine::TexturePtr& sprite1, int percent2,
                                     const engine::TexturePtr& sprite2) {
  onFill(sprite1, sprite2);
  const int percents[2] = {percent1, percent2};
  for (int half = 0; half < 2; ++half) {
    const auto& mark = half ? percentImage2 : percentImage1;
    const auto& label = half ? percentText2 : percentText1;
    if (mark) Show(mark->gameObject(), true);
    if (label) {
      label->text = std::to_string(percents[half]);
      Show(label->gameObject(), true);
    }
  }
}

// Any index other than 0 means the right half, here and in SetLoading.
void PuzzleItem::SetActiveImg(bool active, int index) {
  Show(index == 0 ? imgObject1 : imgObject2, active);
}

void PuzzleItem::SetLoading(int index, bool loading) {
  Show(index == 0 ? spinner1 : spinner2, loading);
}
