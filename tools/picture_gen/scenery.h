#pragma once

// Sky and mountain layers shared by the outdoor styles.

#include "paint.h"

namespace picgen {

struct SkyLook {
  Color top, horizon, sun, cloudLit, cloudShade;
};

SkyLook PickSky(Rng& rng);
// Sky with sun glow and lit clouds over [0, horizon]; cloudiness 0 (few) .. 0.3 (overcast).
void PaintSky(Canvas& canvas, const SkyLook& sky, glm::vec2 sun, float horizon, float cloudiness,
              uint32_t seed);
// Hazy ranges with snowy peaks standing on `horizon`, far layers first.
void PaintMountains(Canvas& canvas, const SkyLook& sky, glm::vec2 sun, float horizon, int layers,
                    uint32_t seed);

// Skyline y for every pixel column: base - height * (0.25 .. 1), sharp ridges or soft hills.
std::vector<float> RidgeLine(const Canvas& canvas, float base, float height, float freq, bool sharp,
                             uint32_t seed);
float LineAt(const std::vector<float>& line, const Canvas& canvas, float u);

}  // namespace picgen
