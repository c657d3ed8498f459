#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// The engine's vector equality: squared distance below 1e-10.
inline bool Approximately(const Vector3& a, const Vector3& b) {
  Vector3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}
inline bool Approximately(const Vector2& a, const Vector2& b) {
  Vector2 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

// Wraps an angle in degrees into [0, 360); quarter turns stay exact.
float NormalizeAngle(float degrees);

// Euler angles in degrees, applied Z first, then X, then Y (q = qy * qx * qz).
Quaternion EulerToQuaternion(const Vector3& eulerDegrees);
// Inverse of EulerToQuaternion with angles in [0, 360). Angles within 1e-4 degrees of a
// multiple of 90 are snapped to it, so composed quarter turns read back exactly.
Vector3 QuaternionToEuler(const Quaternion& q);

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
// A critically damped spring from current towards target, arriving in about smoothTime seconds;
// `velocity` carries the motion from one call to the next. Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
float Distance(const Vector2& a, const Vector2& b);
float Distance(const Vector3& a, const Vector3& b);

}  // namespace engine
