/*
 * Carries one star count from press to submit: a star press paints the row, stores the count and
 * enables the button, and SubmitButton acts on that count. Each time the panel is enabled the
 * count returns to 0, the value SubmitButton refuses.
 */
#include "game/rate_us.h"

#include "board/game_config.h"
#include "game/music_manager.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "services/common_utils.h"
#include "services/fire_base_manager.h"

void RateUs::Awake() {
  // Needed before OnEnable, which paints the stars with these two.
  halfColor = {0.5f, 0.5f, 0.5f, 1};
  fullColor = {1, 1, 1, 1};
}

void RateUs::OnEnable() {
  ColourStars(0);
  totalStar = 0;
  if (submitButton) submitButton->interactable = false;
}

void RateUs::ColourStars(int chosen) {
  // With 3 chosen, indices 0 to 2 get fullColor, 3 and 4 halfColor; 0 dims them all.
  for (int i = 0; i < kStars; ++i)
    if (starButton[i]) starButton[i]->color = i < chosen ? fullColor : halfColor;
}

void RateUs::StartRateButton(int index) {
  if (index < 1 || index > kStars) return;
  ColourStars(index);
  totalStar = index;
  if (submitButton) submitButton->interactable = true;
}

void RateUs::SubmitButton() {
  if (totalStar < 1) return;
  // Kept aside: closing the panel must not change what is logged.
  const int stars = totalStar;
  engine::PlayerPrefs::SetInt(GameConfig::PREF_ALREADY_RATE, 1);
  gameObject()->SetActive(false);
  if (stars < 4)
    CommonUtils::ShowShortToast(THANKS_TOAST);
  else
    CommonUtils::RateApp();
  FireBaseManager::LogRateStar(stars);
}

void ToggleRatePanel(const engine::Ref<engine::GameObject>& panel) {
  if (auto music = MusicManager::Instance()) music->PlayNewSoundEffect(SoundEffect::POP_UP);
  if (panel) panel->SetActive(!panel->activeSelf());
}
