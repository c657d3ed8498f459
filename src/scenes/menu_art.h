#pragma once

#include <string>

#include "platform/render/texture.h"

// The menu's own drawings: what rounds a picture's corners, the difficulty grids, the shade at a
// card's foot, and the drawings in assets/art/.
namespace menu_art {

// White outside a rounded rectangle and clear inside, nine-sliced: tinted with the colour behind
// a picture, it rounds the picture's corners to `radius` canvas units.
engine::SpritePtr CornerMask(int radius);
// The lines of an n x n grid over a square picture: light lines with a dark edge, so they read
// over light and dark pictures alike.
engine::SpritePtr GridOverlay(int n);
// Clear at the top to dark at the foot: under a label on a picture.
engine::SpritePtr FootShade();
// A sprite that draws nothing (a button that shows no chip).
engine::SpritePtr Clear();
// A drawing from the assets' art/ folder at its own size (null, with one console line, when
// missing or broken).
engine::SpritePtr LoadArt(const std::string& name);

}  // namespace menu_art
