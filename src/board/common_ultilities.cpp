/*
 * Relates the current screen, column count and zoom to the game's reference values, reading the
 * engine afresh on each call.
 */
#include "board/common_ultilities.h"

#include "board/game_config.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"

float CommonUltilities::GetRescaleRatio() {
  engine::Engine& e = engine::Engine::Current();
  // A 1080 x 1920 screen gives 2.2222223 / 1.7777778, about 1.25.
  return 2.2222223f / (static_cast<float>(e.screenHeight()) / static_cast<float>(e.screenWidth()));
}

float CommonUltilities::GetPuzzleRatio(int _currentColPuzzles) {
  return GameConfig::PUZZLE_ROW_DEFAULT / static_cast<float>(_currentColPuzzles);
}

float CommonUltilities::GetOthographicRatio() {
  engine::Camera* cam = engine::Camera::main();
  // Without a main camera the ratio is 1.
  float size = cam ? cam->orthographicSize : GameConfig::CAMERA_DEFUALT_ORTHOGRAPHIC;
  return GameConfig::CAMERA_DEFUALT_ORTHOGRAPHIC / size;
}
