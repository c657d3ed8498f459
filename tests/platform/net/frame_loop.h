#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/engine.h"

namespace engine {

// Runs frames of 1/60 s until `done` answers true or `wallSeconds` of real time have passed;
// answers `done`'s last word. Sleeps a little between frames so worker threads get their turn.
inline bool RunFramesUntil(Engine& engine, const std::function<bool()>& done,
                           double wallSeconds = 5.0) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(wallSeconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.Frame(1.0 / 60, 1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace engine
