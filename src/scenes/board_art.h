#pragma once

#include "platform/render/texture.h"

// Textures the game draws itself: grid lines, backgrounds, the tray strip.
namespace board_art {

// Horizontal (or vertical) lines through the middle of each fifth of the texture, so the
// board's texture scale and offset put one line on every inner cell boundary.
engine::TexturePtr GridLines(bool horizontal);
// A soft, warm felt for behind the board (seeded noise, no flat colour).
engine::TexturePtr Felt(int width, int height, uint32_t seed);
// A rounded-top strip for the tray: white, shaded by the image colour.
engine::TexturePtr RoundedTopStrip(int width, int height, int radius);
// A faint plate that marks the board area.
engine::TexturePtr BoardPlate();
// The board's backgrounds, by index (the background picker's choices): felt, baize, linen, wood,
// slate, then the light sand, mist and sage, then the dark midnight and plum. Each is a cloth of
// one colour, so the pieces' picture stands out on it. Made once and shared; an index outside
// them answers the felt. With weaving ahead on, a cloth asked for without `now` is at once a
// sheet of its mean colour, woven on a worker thread and filled in at a later frame start, so a
// scene that shows one of them does not wait for all ten.
constexpr int kBackgroundCount = 10;
engine::TexturePtr Background(int index, bool now = false);
// Off by default: tests and tools get every cloth woven before the call returns.
void SetWeaveAhead(bool on);
// A white rounded rectangle for nine-sliced panels and buttons (radius in pixels).
engine::TexturePtr RoundedRect(int size, int radius);

// Gallery tiles without their picture, the size of a thumbnail: a soft warm tile with a faint
// picture sign while it loads, and the sign struck through when it could not be had.
engine::TexturePtr PicturePlaceholder();
engine::TexturePtr FailedPicture();

}  // namespace board_art
