#pragma once

#include <cstdint>

namespace engine {

// Game and real time of the frame being run. Game time stops while timeScale is 0.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double realtimeSinceStartup();
  static float fixedDeltaTime() { return 0.02f; }
  static uint64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
};

}  // namespace engine
