/*
 * Lays keyframe tracks over a node's rest pose. Enabling captures the pose and applies time 0,
 * each update moves the clock and applies again, and disabling applies once more in rest mode. The
 * steps share state_, whose channels keep the last written value so that an outside change can be
 * told from the animator's own. Capture must run before Apply, which builds on its rest values.
 */
#include "platform/ui/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/graphic.h"

namespace engine {

namespace {

// Needs at least one key, as front() and back() of an empty vector are undefined; Apply samples
// only tracks that have keys.
template <class T>
T Sample(const std::vector<Animator::Key<T>>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const Animator::Key<T>& a = keys[i];
    const Animator::Key<T>& b = keys[i + 1];
    // With keys at 0, 1, 1 and 2, t = 1 skips two pairs and starts from the second key at 1, so
    // equal times make a step.
    if (t >= b.time) continue;
    const float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // Smoothstep: u = 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1 stay the same.
    if (a.ease == Animator::Ease::Smooth) u = u * u * (3 - 2 * u);
    return glm::mix(a.value, b.value, u);
  }
  return keys.back().value;
}

template <class T>
float LastTime(const std::vector<Animator::Key<T>>& keys) {
  return keys.empty() ? 0.0f : keys.back().time;
}

// A rest scale cannot be recovered from a product with 0, so such a component keeps the fallback.
Vector3 Divide(Vector3 value, Vector3 by, Vector3 fallback) {
  for (int i = 0; i < 3; ++i) value[i] = by[i] != 0 ? value[i] / by[i] : fallback[i];
  return value;
}

}  // namespace

float Animator::length() const {
  return std::max({LastTime(scale), LastTime(rotationZ), LastTime(position), LastTime(alpha)});
}

bool Animator::isPlaying() const {
  return isActiveAndEnabled() && (loop || state_->time < length());
}

Graphic* Animator::target() const {
  if (graphic.alive()) return graphic.get();
  auto own = GetComponent<Graphic>();
  return own.alive() ? own.get() : nullptr;
}

void Animator::Capture() {
  State& s = state_.value;
  s = State{};
  Transform* t = transform();
  if (!t) return;
  s.scale.rest = s.scale.written = t->localScale();
  s.scale.offset = Vector3(1);
  s.euler.rest = s.euler.written = t->localEulerAngles();
  s.position.rest = s.position.written = t->localPosition();
  // Set even without a graphic, so that one found later has its own alpha divided by 1 and taken
  // as the rest value.
  s.alpha.offset = 1;
  if (Graphic* g = target()) s.alpha.rest = s.alpha.written = g->color.a;
}

// Each property first takes in a change someone else made since its last write (a layout
// moving the node), as a change of its rest value, then writes the rest value with the key's
// offset, or alone to put the rest pose back.
void Animator::Apply(bool rest) {
  Transform* t = transform();
  if (!t) return;
  State& s = state_.value;
  const float at = s.time;
  // A property runs while its track has keys, and once more to go back to rest.
  auto runs = [rest](const auto& keys, bool driven) { return rest ? driven : !keys.empty(); };

  if (runs(scale, s.scale.driven)) {
    auto& c = s.scale;
    // Example: rest 2 with key 1.5 wrote 3; if a layout then sets 6, the rest becomes 6 / 1.5 = 4.
    if (t->localScale() != c.written) c.rest = Divide(t->localScale(), c.offset, c.rest);
    c.offset = rest ? Vector3(1) : Sample(scale, at);
    t->SetLocalScale(c.rest * c.offset);
    c.written = t->localScale();
    c.driven = !rest;
  }
  if (runs(rotationZ, s.euler.driven)) {
    auto& c = s.euler;
    if (t->localEulerAngles() != c.written) c.rest = t->localEulerAngles() - c.offset;
    c.offset = Vector3(0, 0, rest ? 0.0f : Sample(rotationZ, at));
    t->SetLocalEulerAngles(c.rest + c.offset);
    // Read back because the next Apply compares with what the getter returns, not with the sum
    // passed in.
    c.written = t->localEulerAngles();
    c.driven = !rest;
  }
  if (runs(position, s.position.driven)) {
    auto& c = s.position;
    if (t->localPosition() != c.written) c.rest = t->localPosition() - c.offset;
    c.offset = rest ? Vector3(0) : Sample(position, at);
    t->SetLocalPosition(c.rest + c.offset);
    c.written = t->localPosition();
    c.driven = !rest;
  }
  Graphic* g = target();
  if (g && runs(alpha, s.alpha.driven)) {
    auto& c = s.alpha;
    if (g->color.a != c.written) c.rest = c.offset != 0 ? g->color.a / c.offset : g->color.a;
    c.offset = rest ? 1.0f : Sample(alpha, at);
    g->color.a = c.rest * c.offset;
    c.written = g->color.a;
    c.driven = !rest;
  }
}

void Animator::OnEnable() {
  Capture();
  Apply(false);
}

void Animator::OnDisable() { Apply(true); }

void Animator::Update() {
  State& s = state_.value;
  const float len = length();
  s.time += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // A loop of length 2 at 1.9 plus 0.3 goes on from 0.2. Length 0 is kept from fmod, which would
  // give NaN.
  if (!loop)
    s.time = std::min(s.time, len);
  else
    s.time = len > 0 ? std::fmod(s.time, len) : 0.0f;
  Apply(false);
}

}  // namespace engine
