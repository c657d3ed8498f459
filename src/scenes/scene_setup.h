#pragma once

#include <string>

#include "platform/render/texture.h"

// Registers the game's scenes ("MainMenu", "Gameplay") with the current engine, and the named
// layers and sorting layers they use.
void RegisterScenes();

// The app-wide managers the menu scene holds (music and sound, remote configuration and
// analytics); they survive scene loads. Call once at start-up, before the first scene.
void CreateAppManagers();

// Hands a new board of `rows` per side of the default picture to the game scene, as the menu
// does after the player's choice.
void HandOffDefaultBoard(int rows, bool rotate);

// The default picture from the assets (null, with one console line, when missing or broken).
engine::TexturePtr LoadDefaultPicture();
