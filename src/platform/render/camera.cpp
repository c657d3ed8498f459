/*
 * Converts points between screen pixels, viewport fractions and world space for an orthographic
 * view, and keeps the engine's main camera in step with camera lifetimes. Screen and world
 * conversions both pass through viewport space, with z carried along as depth. They share
 * viewHalfHeight() and aspect() with the projection, so a converted point agrees with where it is
 * drawn.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace engine {

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  Camera* c = Engine::Current().mainCamera();
  return (c && !c->IsDestroyed()) ? c : nullptr;
}

void Camera::Awake() {
  // An untagged camera takes the main slot only while no live camera holds it; a tagged one takes
  // it over regardless.
  if (gameObject()->tag == "MainCamera" || !main()) Engine::Current().SetMainCamera(this);
}

void Camera::OnDestroy() {
  // A camera that was already replaced must not clear its successor.
  if (Engine::Current().mainCamera() == this) Engine::Current().SetMainCamera(nullptr);
}

float Camera::aspect() const {
  Engine& e = Engine::Current();
  return (e.screenWidth() * rect.z) / (e.screenHeight() * rect.w);
}

float Camera::viewHalfHeight() const {
  const float a = aspect();
  // With size 5 and a limit of 0.75, an aspect of 0.5 gives 5 * 0.75 / 0.5 = 7.5; the half-width
  // is then 7.5 * 0.5 = 3.75, as it is at 0.75. The a > 0 test avoids dividing by zero on a
  // zero-width view.
  if (fitWidthBelowAspect > 0 && a > 0 && a < fitWidthBelowAspect)
    return orthographicSize * fitWidthBelowAspect / a;
  return orthographicSize;
}

float Camera::worldUnitsPerPixel() const {
  return 2.0f * viewHalfHeight() / (Engine::Current().screenHeight() * rect.w);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Engine& e = Engine::Current();
  float w = e.screenWidth() * rect.z, h = e.screenHeight() * rect.w;
  return Vector3((s.x - rect.x * e.screenWidth()) / w, (s.y - rect.y * e.screenHeight()) / h, s.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  Engine& e = Engine::Current();
  float w = e.screenWidth() * rect.z, h = e.screenHeight() * rect.w;
  return Vector3(v.x * w + rect.x * e.screenWidth(), v.y * h + rect.y * e.screenHeight(), v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  // Only the orthographic case is needed by the game; perspective uses the same centre line.
  const Transform* t = transform();
  const float halfH = viewHalfHeight(), halfW = halfH * aspect();
  Vector3 local((v.x - 0.5f) * 2.0f * halfW, (v.y - 0.5f) * 2.0f * halfH, v.z);
  return t->position() + t->rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& w) const {
  const Transform* t = transform();
  Vector3 local = glm::inverse(t->rotation()) * (w - t->position());
  const float halfH = viewHalfHeight(), halfW = halfH * aspect();
  return Vector3(local.x / (2.0f * halfW) + 0.5f, local.y / (2.0f * halfH) + 0.5f, local.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
  return ViewportToScreenPoint(WorldToViewportPoint(w));
}

Matrix4 Camera::viewProjection() const {
  const Transform* t = transform();
  const float halfH = viewHalfHeight(), halfW = halfH * aspect();
  // View: world -> camera local (x right, y up, z forward). GL clip space wants -z forward,
  // so depth is mapped by hand: near -> -1, far -> +1.
  Matrix4 view =
      glm::inverse(glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation()));
  Matrix4 proj(1.0f);
  proj[0][0] = 1.0f / halfW;
  proj[1][1] = 1.0f / halfH;
  // Near 1 and far 3 give scale 1 and offset -2, so depth 1 lands on -1 and depth 3 on 1. The two
  // planes must differ.
  proj[2][2] = 2.0f / (farClipPlane - nearClipPlane);
  proj[3][2] = -(farClipPlane + nearClipPlane) / (farClipPlane - nearClipPlane);
  return proj * view;
}

}  // namespace engine
