/*
 * Serves all its draws from one shared generator, so the seed and the order of calls determine the
 * results.
 */
#include "platform/core/random.h"

#include <cmath>

namespace engine {

namespace {
std::mt19937_64& Gen() {
  // The fixed start seed makes runs repeatable even without a call to Seed.
  static std::mt19937_64 g(20240601);
  return g;
}
}  // namespace

void Random::Seed(uint64_t seed) { Gen().seed(seed); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The distribution includes both ends: Range(0, 3) draws 0, 1 or 2.
  return std::uniform_int_distribution<int>(lo, hi - 1)(Gen());
}

float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  // The distribution excludes its upper end, so that end is moved one float up to let hi itself be
  // drawn.
  return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1.0f))(Gen());
}

float Random::value() { return Range(0.0f, 1.0f); }
uint64_t Random::NextSeed() { return Gen()(); }
std::mt19937_64& Random::generator() { return Gen(); }

}  // namespace engine
