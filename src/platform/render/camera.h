#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

// Orthographic camera looking along +z. Screen points are pixels from the bottom-left corner;
// viewport points run 0..1 from the bottom-left; z of a screen point is the distance from the
// camera along its view direction.
class Camera : public Cloneable<Camera> {
 public:
  float orthographicSize = 5.0f;
  bool orthographic = true;
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Vector4 backgroundColor{0.18f, 0.16f, 0.15f, 1.0f};
  // Part of the screen the camera draws into (viewport units).
  Vector4 rect{0, 0, 1, 1};
  // Narrowest aspect (width / height) at which orthographicSize is the view's half-height. On a
  // narrower screen the view grows taller instead, keeping the width it has at this aspect, so
  // nothing laid out for that width is cut off at the sides. 0: the height always rules.
  float fitWidthBelowAspect = 0;

  // The camera tagged "MainCamera" that registered last (none once it is destroyed).
  static Camera* main();

  void Awake() override;
  void OnDestroy() override;

  float aspect() const;
  // Half-height of the view in world units: orthographicSize, widened on a screen narrower than
  // fitWidthBelowAspect. Every conversion and the projection use it.
  float viewHalfHeight() const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  // World size of one screen pixel at the current zoom.
  float worldUnitsPerPixel() const;
  Matrix4 viewProjection() const;
};

}  // namespace engine
