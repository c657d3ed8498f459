/*
 * Enters the game's three physics layers in the engine's layer table.
 */
#include "board/game_layers.h"

#include "platform/physics/layer_mask.h"

void GameLayers::Register() {
  for (const GameLayer& l : {PuzzleControl, PuzzleScroll, ExtensionPanel})
    engine::LayerMask::Register(l.index, l.name);
}
