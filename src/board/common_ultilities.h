#pragma once

#include <cstddef>
#include <random>
#include <utility>

#include "platform/core/random.h"

// Screen and board ratios used by the piece behaviour everywhere, and the list shuffle.
class CommonUltilities {
 public:
  // 1.0 on a 20:9 portrait screen.
  static float GetRescaleRatio();
  // Size of one cell relative to a 6-column board: 6 / columns.
  static float GetPuzzleRatio(int _currentColPuzzles);
  // 5 / the main camera's orthographic size: 1.0 at the default zoom.
  static float GetOthographicRatio();

  // Every permutation is reachable; the generator is new each call, seeded from the engine's
  // random source so a seeded run repeats.
  template <class List>
  static void Shuffle(List& list) {
    std::mt19937_64 gen(engine::Random::NextSeed());
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
      std::uniform_int_distribution<std::size_t> pick(i, n - 1);
      Swap(list, i, pick(gen));
    }
  }

  template <class List>
  static void Swap(List& list, std::size_t i, std::size_t j) {
    using std::swap;
    swap(list[i], list[j]);
  }
};
