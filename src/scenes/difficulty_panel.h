#pragma once

#include <functional>
#include <string>

#include "platform/core/game_object.h"

class DifficultSelectionUI;
namespace engine {
class CanvasGroup;
}

// The difficulty panel as both scenes show it: the chosen picture with the grid of the size
// over it, the six-step slider, the rotation toggle, the start button with its spinner and the
// close button. The menu has one, the game scene's new-game view another.
struct DifficultyPanelView {
  engine::Ref<engine::GameObject> panel;  // over a dimmed screen, hidden
  engine::Ref<DifficultSelectionUI> ui;
  engine::Ref<engine::CanvasGroup> controls;  // the slider and the toggle
  engine::Ref<engine::GameObject> startImage, loadingProgress;
};

DifficultyPanelView BuildDifficultyPanelView(engine::Transform* canvas, std::function<void()> start,
                                             const std::string& closeName,
                                             std::function<void()> close);
