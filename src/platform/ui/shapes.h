#pragma once

#include "platform/render/texture.h"

namespace engine::shapes {

// White shapes made by code, tinted by the Image that shows them. Each texture is made once.

// A disc kPillSize pixels across, nine-sliced at its middle: a pill of any width, a circle when
// square. Shown in a rect less than kPillSize units tall, its Image's pixelsPerUnitMultiplier
// of kPillSize / height keeps the ends round.
SpritePtr Pill();
inline constexpr float kPillSize = 128;
// A rounded rectangle with a 32-pixel radius, nine-sliced so its corners keep their radius.
SpritePtr RoundedRect();
// A soft shadow of a rounded rectangle, nine-sliced: the rect it falls from lies 48 pixels
// inside each edge.
SpritePtr SoftShadow();
inline constexpr float kSoftShadowInset = 48;
// An "X" of two round-capped strokes on a square.
SpritePtr Cross();

// Rounds the picture's corners in place (alpha), with a radius of `fraction` of its shorter side.
void RoundCorners(Texture& picture, float fraction);

}  // namespace engine::shapes
