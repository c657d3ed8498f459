#include "board/pass_information.h"

#include "platform/core/engine.h"

engine::Ref<PassInformation> PassInformation::instance;

void PassInformation::Awake() {
  instance = engine::RefTo(this);
  engine::DontDestroyOnLoad(gameObject());
}

int PassInformation::GetPiecesRow() {
  engine::Destroy(gameObject());
  return rowNumber;
}

