#pragma once

#include <cstdint>

namespace engine {

// Game and real time of the frame being run. Game time stops while timeScale is 0.
class Time {
 public:
  // The length of a fixed step (physics sync, WaitForFixedUpdate), in game seconds.
  static constexpr double kFixedStep = 0.02;

  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double realtimeSinceStartup();
  static float fixedDeltaTime() { return static_cast<float>(kFixedStep); }
  static uint64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
};

}  // namespace engine
