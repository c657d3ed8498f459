/*
 * Angle, rotation and easing helpers on top of glm. Euler angles go to quaternions and back in one
 * fixed turn order, and the way back passes each angle through SnapAngle to remove rounding noise.
 * SmoothDamp keeps its state in the caller's velocity variable.
 */
#include "platform/core/math.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// 89.99995 becomes 90. 359.99995 snaps to 360, which the second NormalizeAngle turns into 0.
float SnapAngle(float degrees) {
  float n = NormalizeAngle(degrees);
  float nearest = std::round(n / 90.0f) * 90.0f;
  if (std::fabs(n - nearest) < 1e-4f) n = nearest;
  return NormalizeAngle(n);
}
}  // namespace

float NormalizeAngle(float degrees) {
  // fmod keeps the sign of its input: -450 gives -90, then 270.
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which lies outside the range.
  if (a >= 360.0f) a -= 360.0f;
  if (a == 0.0f) a = 0.0f;  // no negative zero
  return a;
}

Quaternion EulerToQuaternion(const Vector3& e) {
  Quaternion qx = glm::angleAxis(e.x * kDegToRad, Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(e.y * kDegToRad, Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(e.z * kDegToRad, Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 QuaternionToEuler(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  auto at = [&](int row, int col) { return m[col][row]; };
  // This matrix element is -sin(x). Rounding can push it just past 1, where asin would give NaN,
  // hence the clamp.
  float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.9999999f) {
    x = std::asin(sx);
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: fold the z turn into y.
    x = sx > 0 ? 1.5707963f : -1.5707963f;
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  return Vector3(SnapAngle(x * kRadToDeg), SnapAngle(y * kRadToDeg), SnapAngle(z * kRadToDeg));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float len = glm::length(d);
  // Also keeps the division below from dividing by zero.
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) with a polynomial.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Going from 0 to 10, an out of 10.2 makes both sides true: the result becomes 10 and the
  // velocity 0, so the next call starts at rest.
  if ((target > current) == (out > target)) {  // overshot
    out = target;
    vel = 0;
  }
  return out;
}

float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

}  // namespace engine
