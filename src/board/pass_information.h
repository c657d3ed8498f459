#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/singleton.h"
#include "platform/render/texture.h"

class DifficultSelectionUI;

// The player's choice handed from the menu scene to the game scene. It registers itself as the
// instance in force at creation (replacing any other) and survives scene loads; the game scene
// reads it on its first frame and then disposes of it.
class PassInformation : public engine::Component {
 public:
  static engine::Ref<PassInformation> Instance() { return Registry::Instance(); }

  engine::Ref<DifficultSelectionUI> difficultSelection;
  engine::TexturePtr gameplayImage;
  int rowNumber = 0;
  std::string contentLink;
  int slotNumber = 0;
  bool isLoad = false;
  bool isIncompletedMode = false;
  bool isNewGame = false;
  bool isRotatingGameMode = false;

  void Awake() override;
  void OnDestroy() override;

  engine::TexturePtr GetImagePreview() const { return gameplayImage; }
  // rowNumber from the menu's difficulty panel.
  void SetRowNumberImage();
  // rowNumber from difficultSelection (the game scene's new-game view).
  void SetRpwNumberIngame();
  // rowNumber, and the menu panel's preview as the picture.
  void SetRowNumber(int number);
  // The picture: the menu panel's preview while the menu's controller is alive, else
  // difficultSelection's.
  void SetImgPreview();
  // Schedules this object's destruction at the end of the frame, then answers the row count.
  int GetPiecesRow();
  void SetContentLink(const std::string& link) { contentLink = link; }
  const std::string& GetContentLink() const { return contentLink; }
  void SetSlotNumber(int index) {
    isLoad = true;
    slotNumber = index;
  }
  void ResetSlotNumber() {
    isLoad = false;
    slotNumber = -1;
  }
  bool GetIsLoad() const { return isLoad; }
  int GetSlotNumber() const { return isLoad ? slotNumber : -1; }
  void SetIsCompletedMode(bool isIncompleted) { isIncompletedMode = isIncompleted; }
  bool GetIsInCompletedMode() const { return isIncompletedMode; }
  void SetIsNewGame(bool v) { isNewGame = v; }
  bool GetIsNewGame() const { return isNewGame; }
  void SetIsRotatingMode(bool v) { isRotatingGameMode = v; }
  bool GetIsRotatingMode() const { return isRotatingGameMode; }
  void SetDifficultSelection(engine::Ref<DifficultSelectionUI> panel) {
    difficultSelection = std::move(panel);
  }

 private:
  using Registry = engine::Singleton<PassInformation>;
};
