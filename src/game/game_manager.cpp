#include "game/game_manager.h"

#include "board/game_config.h"
#include "board/pass_information.h"

engine::Ref<GameManager> GameManager::instance;

void GameManager::Awake() { instance = engine::RefTo(this); }

void GameManager::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void GameManager::Start() { SetTotalScore(); }

void GameManager::SetTotalScore() {
  auto pass = PassInformation::Instance();
  if (!pass) {
    totalScore = GameConfig::PUZZLE_TOTAL_DEFAULT;
    return;
  }
  const int rows = pass->GetPiecesRow();
  totalScore = rows * pass->GetPiecesRow();
}

void GameManager::IncreaseCurrentScore() { ++currentScore; }
