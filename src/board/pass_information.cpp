#include "board/pass_information.h"

#include "platform/core/engine.h"

void PassInformation::Awake() {
  Registry::Register(*this, engine::SingletonRule::LastWins);
  engine::DontDestroyOnLoad(gameObject());
}

void PassInformation::OnDestroy() { Registry::Unregister(*this); }

int PassInformation::GetPiecesRow() {
  engine::Destroy(gameObject());
  return rowNumber;
}
