#pragma once

#include "platform/core/game_object.h"

class GameManager;
class NewGameScript;

// The new-game view over the dock's tray (empty once the picture is whole), under its toolbar
// row so the home button still shows, and the view's own difficulty panel over the whole canvas.
// Hidden until the victory is over: the view wakes when it is shown.
engine::Ref<NewGameScript> BuildNewGameView(engine::Transform* canvas, engine::Transform* dock,
                                            GameManager& gm);
