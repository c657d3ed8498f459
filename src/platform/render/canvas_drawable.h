#pragma once

#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

// The renderer draws a canvas's subtree in hierarchy order (parents before children, siblings
// in sibling order), after the world. UI graphics implement CanvasDrawable; mesh renderers
// inside a canvas are drawn at their place in that order too.
class CanvasDrawable {
 public:
  virtual ~CanvasDrawable() = default;
  // Mesh in the object's local space (null: nothing to draw) and its material.
  virtual MeshPtr canvasMesh() = 0;
  virtual MaterialPtr canvasMaterial() = 0;
};

// Clips the drawing of its object's descendants (and hit tests) to a rectangle given in the
// object's local space.
class CanvasClipper {
 public:
  virtual ~CanvasClipper() = default;
  virtual bool clipRect(Vector2& localMin, Vector2& localMax) const = 0;
};

// A canvas root: its subtree is drawn as UI, ordered among canvases by sorting layer and order.
class CanvasRoot {
 public:
  virtual ~CanvasRoot() = default;
  virtual int canvasSortingLayer() const = 0;  // sorting layer id (SortingLayers)
  virtual int canvasSortingOrder() const = 0;
  // Brings the canvas's transform in line with the camera and screen before drawing and
  // before pointer hit tests.
  virtual void SyncToScreen() = 0;
};

}  // namespace engine
