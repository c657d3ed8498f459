/*
 * Carries the choices made in the menu over to the game scene. Setters copy the row count or
 * picture out of a difficulty panel and keep the old value when there is none; GetPiecesRow ends
 * the object's life.
 */
#include "board/pass_information.h"

#include "menu/difficult_selection_ui.h"
#include "menu/main_menu_ui.h"
#include "platform/core/engine.h"

namespace {

engine::Ref<DifficultSelectionUI> MenuPanel() {
  auto menu = MainMenuUI::Instance();
  return menu ? menu->GetDifficultSelectionManager() : engine::Ref<DifficultSelectionUI>();
}

}  // namespace

void PassInformation::Awake() {
  Registry::Register(*this, engine::SingletonRule::LastWins);
  engine::DontDestroyOnLoad(gameObject());
}

void PassInformation::OnDestroy() { Registry::Unregister(*this); }

int PassInformation::GetPiecesRow() {
  engine::Destroy(gameObject());
  return rowNumber;
}

void PassInformation::SetRowNumberImage() {
  if (auto panel = MenuPanel()) rowNumber = panel->GetRowNumber();
}

void PassInformation::SetRpwNumberIngame() {
  if (difficultSelection) rowNumber = difficultSelection->GetRowNumber();
}

void PassInformation::SetRowNumber(int number) {
  rowNumber = number;
  if (auto panel = MenuPanel()) gameplayImage = panel->GetImagePreview();
}

void PassInformation::SetImgPreview() {
  // The menu alone decides the branch: if it lives but has no panel, the picture stays unchanged
  // and difficultSelection is not asked.
  if (MainMenuUI::Instance()) {
    if (auto panel = MenuPanel()) gameplayImage = panel->GetImagePreview();
  } else if (difficultSelection) {
    gameplayImage = difficultSelection->GetImagePreview();
  }
}
