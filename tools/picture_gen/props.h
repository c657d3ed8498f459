#pragma once

// Reusable scenery pieces painted onto a canvas: trees, houses, flowers, birds and boats.

#include "paint.h"

namespace picgen {

// A round-crowned tree standing on `base` (trunk foot), `height` tall.
void DrawTree(Canvas& canvas, glm::vec2 base, float height, Color leaf, Color light, Rng& rng);
// A conifer of stacked, ragged tiers.
void DrawPine(Canvas& canvas, glm::vec2 base, float height, Color leaf, Color light, Rng& rng);
// A cottage whose ground line centre is `base`; `width` across.
void DrawHouse(Canvas& canvas, glm::vec2 base, float width, Color wall, Color roof, Rng& rng,
               bool lit = false);
// A flower head seen from the front: `petals` petals of radius r around a contrasting centre.
void DrawBlossom(Canvas& canvas, glm::vec2 centre, float r, int petals, float angle, Color petal,
                 Color heart, float pointy = 0.3f);
void DrawBird(Canvas& canvas, glm::vec2 centre, float span, float flap, Color ink);
void DrawSailboat(Canvas& canvas, glm::vec2 waterline, float size, Color hull, Color sail,
                  Rng& rng);

}  // namespace picgen
