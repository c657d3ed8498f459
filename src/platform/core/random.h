#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's seeded random source (the headless host fixes the seed).
class Random {
 public:
  static void Seed(uint64_t seed);
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  static float value();
  // Seed for a new independent generator, drawn from this source (for "new generator" uses).
  static uint64_t NextSeed();
  static std::mt19937_64& generator();
};

}  // namespace engine
