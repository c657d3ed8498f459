#pragma once

#include <string>

#include "platform/render/texture.h"

// Registers the game's scenes ("MainMenu", "Gameplay") with the current engine, and the named
// layers and sorting layers they use.
void RegisterScenes();

// The default picture from the assets (null, with one console line, when missing or broken).
engine::TexturePtr LoadDefaultPicture();
