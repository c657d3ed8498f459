#pragma once

#include "platform/core/math.h"

namespace engine {
class Transform;
}

class PuzzleGenerator;
class PlayerController;

// The one way game-scene code reaches the scene's parts: through the hub, GameManager. Each
// answers null (or the neutral value) outside the game scene, while it is being built, or once
// the part has gone, so callers test what they get.
namespace GameScene {

PuzzleGenerator* Board();
PlayerController* Tray();
// The node the board's pieces and groups lie under; home positions are local to it.
engine::Transform* BoardNode();
// The puzzle ratio r of the board in play (6 per side without one): the unit of board distances.
float Ratio();

// The primary pointer under the main camera (the screen point itself without a camera).
engine::Vector3 PointerWorld();
engine::Vector3 PointerViewport();

// How far up the screen the dock (tray and toolbar) stands, as a share of the screen's height:
// 0 normally, the banner's height while a banner lies along the foot. The rules that ask where a
// finger is compared with the dock ("above the tray") add it.
float BottomInset();
// The screen's share that a banner at the foot takes now (0 without one).
float BannerInset();

// A modal panel is open: pieces are not picked up and the camera stays.
bool ModalOpen();
// The victory, the background picker or a modal panel holds the screen: the camera stays.
bool CameraBlocked();

}  // namespace GameScene
