#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace engine {
class GameObject;
class RawImage;
}  // namespace engine

// The continue panel of an unfinished saved puzzle: resume it, or start it again in its slot.
class ContinuePanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> continueButton;
  bool isLoadingNewTextureDone = false;
  // Shows the picture of the difficulty panel's preview, which the choosing procedure set.
  engine::Ref<engine::RawImage> preview;

  void Update() override;

  // Resumes the saved board once its full-size picture is there: no spinner, no lock, no
  // time-out. A second press while it waits restarts the download and keeps the one wait.
  void ContinueButton();
  // The difficulty panel over this one, for a new board in the same slot.
  void NewGameButton();
  void OpenContinuePanelFinished();
  engine::Routine LoadYourAsyncScene(std::string _sceneName);

 private:
  engine::RoutineHandle waiting_;
};
