#pragma once

#include "board/board_geometry.h"
#include "platform/core/math.h"

// Where the game scene's nodes sit (docs/scene-geometry.md explains how these fit together).
namespace scene_geometry {

// The board's own numbers (board_geometry) under the names the scene builders use.
using board_geometry::kBoardExtent;
using board_geometry::kBoardScale;
using board_geometry::kTraySlot;
// Camera start, inside the pan limits (x -12..-7, y -0.6..2).
inline const engine::Vector3 kCameraStart{-9.5f, 0.7f, -10.0f};
// Centre of the board's cells at the default zoom: the upper 60 % of the screen is the board,
// the lower 40 % the tray and the toolbar.
inline const engine::Vector3 kBoardCentre{-9.5f, 2.6f, 0.0f};
// Canvas units (1080 x 2400 reference, matched on height).
constexpr float kCanvasHeight = 2400.0f;
// The dock along the bottom: the scrolling tray in its lower part, the toolbar buttons above.
// Its top edge lies at 30 % of the screen height: a finger leaving it upward is taken for a
// piece being pulled out only above that height.
constexpr float kDockHeight = 720.0f;
constexpr float kTrayBottom = 40.0f;  // the tray's viewport within the dock
constexpr float kTrayHeight = 340.0f;
constexpr float kToolbarY = 555.0f;  // centre of the toolbar buttons within the dock

// The generator node's position: chosen so that the centre of the cells lands on kBoardCentre
// (the cell centre sits 0.774 cells right of and 0.579 cells below a piece's pivot; see the doc).
engine::Vector3 GeneratorPosition();
// Position, in the tray content, of the first slot's piece pivot: its cell centred in the slot.
engine::Vector3 FirstSlotPosition();

}  // namespace scene_geometry
