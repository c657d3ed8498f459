#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/canvas_drawable.h"

namespace engine {

class Camera;
class RectTransform;

// Root of a UI tree, drawn in front of the camera. Each SyncToScreen (the renderer calls it
// before drawing, the event system before hit tests) puts the canvas planeDistance in front of
// its camera, turned like the camera and scaled so one canvas unit covers scaleFactor() screen
// pixels; its RectTransform becomes the camera's pixel rect in canvas units. The UI therefore
// stays put on the screen while the camera pans and zooms.
//
// The canvas's object must be created with a RectTransform (CreateUIObject) and be a root; a
// Canvas below another Canvas is an ordinary container of that canvas.
class Canvas : public Cloneable<Canvas>, public CanvasRoot {
 public:
  int sortingLayerID = 0;  // SortingLayers id
  int sortingOrder = 0;
  float planeDistance = 10.0f;
  Ref<Camera> worldCamera;  // null: the main camera

  void OnEnable() override;
  void OnDisable() override;

  const std::string& sortingLayerName() const;
  // Unknown names fall back to "Default" with a warning, as for renderers.
  void SetSortingLayerName(const std::string& name);

  Camera* camera() const;
  // The camera's viewport in screen pixels (the whole screen without a camera).
  Vector2 pixelSize() const;
  // Screen pixels per canvas unit: from the CanvasScaler beside the root canvas, else 1.
  float scaleFactor() const;
  RectTransform* rectTransform() const;
  // The outermost canvas this one belongs to (itself for a root canvas).
  Canvas* rootCanvas() const;

  int canvasSortingLayer() const override;
  int canvasSortingOrder() const override;
  void SyncToScreen() override;

  // Enabled root canvases, in the order they are drawn (last drawn is on top).
  static std::vector<Canvas*> ActiveCanvases();
  // The nearest enabled canvas on `t` or above it, or null.
  static Canvas* Of(const Transform* t);
};

}  // namespace engine
