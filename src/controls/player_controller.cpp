#include "controls/player_controller.h"

void PlayerController::OnInitMoveInDistance(int column) {
  switch (column) {
    case 6: moveInDistance = 0.1f; break;
    case 8: moveInDistance = -0.15f; break;
    case 10: moveInDistance = -0.25f; break;
    case 11: moveInDistance = -0.3f; break;
    case 12: moveInDistance = -0.32f; break;
    case 20: moveInDistance = -0.48f; break;
    default: break;
  }
}
