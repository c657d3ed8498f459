#pragma once

#include "platform/core/math.h"

// The game's colours, named as docs/palette.md names them. The values are the table's hex
// colours rounded to two places, as the screens have always drawn them.
namespace palette {

using engine::Vector4;

// #5A4535, the felt behind the board (vignetted by board_art::Felt).
inline constexpr Vector4 kBackground{0.36f, 0.27f, 0.21f, 1};
// #332921, what a camera clears to: the menu's backdrop, and the frame's edge the felt hides.
inline constexpr Vector4 kBackdrop{0.2f, 0.16f, 0.13f, 1};
// #1E1A18 at 85 %: panels, and buttons when off.
inline constexpr Vector4 kSurface{0.12f, 0.1f, 0.09f, 0.85f};
// The surface at 80 %, for a small badge over the board (the coin balance).
inline constexpr Vector4 kSurfaceBadge{0.12f, 0.1f, 0.09f, 0.8f};
// #000000 at 55 %, the backdrop an open panel dims the screen with.
inline constexpr Vector4 kDim{0, 0, 0, 0.55f};
// #2C2420, a panel's card over the dim backdrop: lighter than the surface, so it stands out.
inline constexpr Vector4 kCard{0.17f, 0.14f, 0.13f, 1};
// #171414 at 78 %, the dock along the bottom (tray strip and toolbar).
inline constexpr Vector4 kDock{0.09f, 0.08f, 0.08f, 0.78f};
// #F5EFE6: labels, icon strokes.
inline constexpr Vector4 kText{0.96f, 0.94f, 0.9f, 1};
// #F5EFE6 at 55 %: text and icons that are not chosen (the bottom bar's other pages).
inline constexpr Vector4 kTextMuted{0.96f, 0.94f, 0.9f, 0.55f};
// #F2A541: buttons when on.
inline constexpr Vector4 kAccent{0.95f, 0.65f, 0.25f, 1};
// #291F14: a label on the accent.
inline constexpr Vector4 kTextOnAccent{0.16f, 0.12f, 0.08f, 1};
// #6CC08B: finished puzzles.
inline constexpr Vector4 kSuccess{0.42f, 0.75f, 0.55f, 1};
// #E8705F: toasts.
inline constexpr Vector4 kWarning{0.91f, 0.44f, 0.37f, 1};
// #FFF7E6 at 22 %, the light edge of pieces.
inline constexpr Vector4 kPieceRim{1.0f, 0.97f, 0.9f, 0.22f};
// White at 0 %: where a fade-in starts (the preview picture, the coins won).
inline constexpr Vector4 kFadedOut{1, 1, 1, 0};

}  // namespace palette
