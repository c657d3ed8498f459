// The hint: a free piece (and maybe its neighbour) flies home, for coins or for a watched video.
#include <algorithm>

#include "board/common_ultilities.h"
#include "board/game_config.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "pieces/puzzle_controller.h"
#include "platform/core/random.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/scroll_rect.h"
#include "services/ad_manager.h"
#include "services/fire_base_manager.h"

namespace {

constexpr const char* kHintListener = "hint";
// The tray's slots are this far apart; a tray scrolled left past the bound below moves back by
// one slot per placed piece, so the gap the hint leaves does not scroll the pieces away.
constexpr float kSlot = 200.0f;
constexpr float kScrollBound = -433.0f;

// Free for the hint: not home, not in a group, not in the player's hand.
bool Free(const engine::Ref<engine::GameObject>& go) {
  auto pc = go ? go->GetComponent<PuzzleController>() : engine::Ref<PuzzleController>();
  return pc && !pc->isInRightPos && !pc->isMerged && !pc->isHeld;
}

}  // namespace

void PlayerController::HintSkill() {
  auto gm = GameManager::Instance();
  if (!gm || gm->currentScore >= gm->totalScore) return;
  const int coins = engine::PlayerPrefs::GetInt(GameConfig::PREF_COIN, 0);
  const int price = FireBaseManager::GetHintCost();
  const bool available = CheckHintUse();
  if (coins < price) {
    if (!available) return;
    auto ads = AdManager::Instance();
    if (!ads || !ads->AdmobHandler()) return;
    ads->AdmobHandler()->RegisterAdmobListener(kHintListener, this);
    ads->ShowRewardedAd();
    return;
  }
  if (!available) return;
  FireBaseManager::LogEventUseHintSkill();
  NewHintSkill(FireBaseManager::GetHintCost());
}

bool PlayerController::CheckHintUse() {
  randomList.clear();
  if (PuzzleGenerator* board = GameScene::Board())
    for (const auto& go : board->pieces)
      if (Free(go)) randomList.push_back(go);
  return !randomList.empty();
}

void PlayerController::NewHintSkill(int skillCost) {
  // A rewarded hint comes a video later: pieces placed or joined meanwhile are no longer free.
  std::erase_if(randomList, [](const engine::Ref<engine::GameObject>& go) { return !Free(go); });
  if (randomList.empty() && !CheckHintUse()) return;
  const engine::Ref<engine::GameObject> held = currClickPuzzle;
  const int i = engine::Random::Range(0, static_cast<int>(randomList.size()));
  const engine::Ref<engine::GameObject> piece = randomList[i];
  MovePuzzleToRightSpot(piece);
  int placed = 1;
  auto pc = piece->GetComponent<PuzzleController>();
  if (pc && Free(pc->connectedNeighbor)) {
    MovePuzzleToRightSpot(pc->connectedNeighbor);
    placed = 2;
  }
  if (puzzleScrollContent) {
    const engine::Vector3 p = puzzleScrollContent->localPosition();
    if (p.x < -kSlot * placed + CommonUltilities::GetRescaleRatio() * kScrollBound) {
      puzzleScrollContent->SetLocalPosition({p.x + kSlot * placed, p.y, p.z});
      // Never past the tray's start: the tray stands still while the piece is out, and would
      // show an empty slot there.
      if (puzzleScroll)
        puzzleScroll->SetHorizontalNormalizedPosition(
            std::clamp(puzzleScroll->horizontalNormalizedPosition(), 0.0f, 1.0f));
    }
  }
  // A piece the player holds (another finger than the one on the button) stays in the hand.
  if (held && held->GetComponent<PuzzleController>() &&
      held->GetComponent<PuzzleController>()->isHeld)
    OnRegisterCurrentPuzzle(held);
  if (auto gm = GameManager::Instance()) gm->DecreaseCoin(skillCost);
}

void PlayerController::MovePuzzleToRightSpot(engine::Ref<engine::GameObject> _puzzleONe) {
  auto pc =
      _puzzleONe ? _puzzleONe->GetComponent<PuzzleController>() : engine::Ref<PuzzleController>();
  if (!pc) return;
  const bool wasInTray = pc->isInScroll;
  // A loose piece the border filter hides is not counted as out of the tray; its landing
  // counts one off, so it is counted now.
  if (!wasInTray && !_puzzleONe->activeSelf())
    if (PuzzleGenerator* board = GameScene::Board()) board->IncreaseOutPuzzle();
  OnRegisterCurrentPuzzle(_puzzleONe);
  if (wasInTray) MovePuzzleOutScroll();
  engine::Transform* node = pc->node();
  const engine::Vector3 lp = node->localPosition();
  node->SetLocalPosition({0.0f, lp.y, lp.z});
  pc->ResetRotateTransform();
  pc->MoveToRightPos();
  currClickPuzzle = nullptr;
}

void PlayerController::onAdClosed() {
  if (!isReward) return;
  isReward = false;
  NewHintSkill(0);
}
