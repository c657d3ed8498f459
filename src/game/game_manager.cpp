#include "game/game_manager.h"

engine::Ref<GameManager> GameManager::instance;

void GameManager::Awake() { instance = engine::RefTo(this); }

void GameManager::OnDestroy() {
  if (instance.get() == this) instance.reset();
}
