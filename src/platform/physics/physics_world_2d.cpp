/*
 * Keeps a static Box2D body for each collider that takes part and has an area, and answers
 * overlap, point and ray queries from them. A registered collider has a slot, reached through its
 * slot_ index, holding the body and the transform stamp, box and layer last seen. Sync compares
 * these and updates what changed; SyncAll does so for every registered collider at a fixed step.
 * In queries Box2D proposes fixtures and Accept filters them by layer and active state. RoutePress
 * uses the point query to pick the pressed object and remembers it until release.
 */
#include "platform/physics/physics_world_2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace engine {

namespace {

// Half sizes at or below this count as no area. Queries also use it to give a point or a
// zero-sized box some extent.
constexpr float kMinHalfExtent = 1e-6f;
// Rays longer than this are clipped: Box2D needs a finite segment.
constexpr float kMaxRayLength = 1e6f;
constexpr int kPressIgnoredLayers = (1 << 2) | (1 << 5);

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The range is checked first because shifting by a negative count, or by 32 or more, is undefined.
bool InMask(int layer, int mask) {
  return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(mask) >> layer) & 1u);
}

b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.x, v.y); }
Vector2 FromB2(const b2Vec2& v) { return Vector2(v.x, v.y); }

void Deliver(GameObject* go, bool down) {
  auto comps = go->components();  // copy: handlers may add or remove components
  for (const auto& c : comps) {
    // Checked at each turn rather than up front, since an earlier handler may have disabled this
    // component.
    if (c.get() == go->transform() || !c->isActiveAndEnabled()) continue;
    if (down) {
      c->OnMouseDown();
    } else {
      c->OnMouseUp();
    }
  }
}

}  // namespace

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : engine_(&engine), world_(b2Vec2(0, 0)) {}

PhysicsWorld2D::~PhysicsWorld2D() { Close(); }

PhysicsWorld2D* PhysicsWorld2D::Of(const Engine& engine) {
  PhysicsWorld2D* w = engine.module<PhysicsWorld2D>();
  // A closed world counts as none, because the module can still be found between Close and its
  // removal.
  return w && !w->closed_ ? w : nullptr;
}

void PhysicsWorld2D::Run(FramePhase phase) {
  if (phase == FramePhase::FixedStep)
    SyncAll();
  else if (phase == FramePhase::Presses)
    RoutePress();
}

void PhysicsWorld2D::Close() {
  if (closed_) return;
  closed_ = true;
  for (Slot& s : slots_) {
    if (!s.collider) continue;
    DropBody(s);
    // Unlinks the collider, so its later OnDisable and destructor skip this world instead of
    // calling into it.
    s.collider->world_ = nullptr;
    s.collider->slot_ = -1;
  }
  slots_.clear();
  freeSlots_.clear();
  pressed_.reset();
}

void PhysicsWorld2D::Register(Collider2D* c) {
  if (closed_ || c->world_ == this) return;
  if (c->world_) c->world_->Unregister(c);
  int index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<int>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index] = Slot{};
  slots_[index].collider = c;
  c->world_ = this;
  c->slot_ = index;
}

void PhysicsWorld2D::Unregister(Collider2D* c) {
  if (c->world_ != this) return;
  Slot& s = slots_[c->slot_];
  DropBody(s);
  // The slot is emptied and reused, not erased, so the indexes held by the other colliders stay
  // valid.
  freeSlots_.push_back(c->slot_);
  s = Slot{};
  c->world_ = nullptr;
  c->slot_ = -1;
}

// Updates one collider at once, between steps. `leaving` takes it out even while it still reports
// itself as active.
void PhysicsWorld2D::Refresh(Collider2D* c, bool leaving) {
  if (c->world_ == this) Sync(slots_[c->slot_], /*force=*/true, leaving);
}

void PhysicsWorld2D::DropBody(Slot& s) {
  if (!s.body) return;
  world_.DestroyBody(s.body);
  s.body = nullptr;
  pendingFlush_ = true;
}

void PhysicsWorld2D::Sync(Slot& s, bool force, bool leaving) {
  Collider2D* c = s.collider;
  GameObject* go = c->owner();
  bool takesPart = !leaving && go && c->isActiveAndEnabled();
  if (!takesPart) {
    DropBody(s);
    s.live = false;
    return;
  }
  Transform* t = go->transform();
  const uint64_t stamp = t->changeStamp();
  const Collider2D::LocalBox box = c->localBox();
  const int layer = go->layer;
  // The cheap path for an idle collider. s.live is part of the test so that one coming back is
  // rebuilt even if nothing else changed.
  if (s.live && !force && stamp == s.stamp && box == s.box && layer == s.layer) return;
  // `live` means taking part; the body can still be null when the box has no area. The values are
  // recorded before that is known, so such a collider is not worked out again until something
  // changes.
  s.live = true;
  s.stamp = stamp;
  s.box = box;
  s.layer = layer;

  // Reading the matrix also cleans the transform, which is what lets the stamp catch the next
  // change (a dirty node is not stamped again).
  const Matrix4& m = t->localToWorldMatrix();
  // The offset goes through the whole matrix: offset (1, 0) on an unrotated object at (5, 0) with
  // world scale 2 puts the centre at (7, 0).
  Vector3 centre = Vector3(m * Vector4(box.centre.x, box.centre.y, 0.0f, 1.0f));
  // The depth of the object itself, from the translation column, not that of the offset centre.
  // Above orders by it.
  s.z = m[3].z;
  Vector3 scale = t->lossyScale();
  // Absolute values drop any mirroring: size (2, 4) with scale (-3, 1) gives half extents (3, 2).
  Vector2 half = glm::abs(box.size) * glm::abs(Vector2(scale.x, scale.y)) * 0.5f;
  // The z turn as the camera (looking along +z) sees it. A mirror turns the x axis around,
  // which for a centred box changes nothing; seen edge-on, the y axis gives the turn.
  Quaternion r = t->rotation();
  Vector3 ax = r * Vector3(1, 0, 0);
  float angle;
  if (ax.x * ax.x + ax.y * ax.y > 1e-12f) {
    angle = std::atan2(ax.y, ax.x);
  } else {
    Vector3 ay = r * Vector3(0, 1, 0);
    // The y axis is a quarter turn ahead of x, hence the subtraction: an object turned only 90
    // degrees about y has ay = (0, 1, 0), giving 90 - 90 = 0 degrees.
    angle = std::atan2(ay.y, ay.x) - b2_pi * 0.5f;
  }
  // Box2D needs finite positions and angles and a polygon with some area, so anything else must
  // stop here.
  bool usable = Finite(Vector2(centre)) && Finite(half) && std::isfinite(angle) &&
                half.x > kMinHalfExtent && half.y > kMinHalfExtent;
  if (!usable) {
    DropBody(s);  // no area: takes part in nothing until it has some again
    return;
  }

  const b2Vec2 position(centre.x, centre.y);
  if (!s.body) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = position;
    def.angle = angle;
    s.body = world_.CreateBody(&def);
  } else {
    // Moving the body also updates its fixture's box in the broad phase, so queries see the new
    // place without waiting for a step.
    s.body->SetTransform(position, angle);
  }
  b2Fixture* fixture = s.body->GetFixtureList();
  // A move or turn keeps the fixture; a new size or category replaces it. Layers 16 to 31 share
  // category 0, so a change among them needs no new fixture: Accept reads the slot's layer.
  if (fixture && (half != s.halfExtents || fixture->GetFilterData().categoryBits !=
                                               (layer >= 0 && layer < 16 ? 1u << layer : 0u))) {
    s.body->DestroyFixture(fixture);
    fixture = nullptr;
  }
  if (!fixture) {
    b2PolygonShape shape;
    shape.SetAsBox(half.x, half.y);
    shape.m_radius = 0.0f;  // exact boxes: Box2D's skin would widen every query
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    // Box2D has 16 category bits; higher layers carry none, queries filter on the layer itself.
    def.filter.categoryBits = static_cast<uint16>(layer >= 0 && layer < 16 ? 1u << layer : 0u);
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    s.body->CreateFixture(&def);
    s.halfExtents = half;
  }
  pendingFlush_ = true;
}

void PhysicsWorld2D::SyncAll() {
  if (closed_) return;
  for (Slot& s : slots_)
    if (s.collider) Sync(s, false);
  if (pendingFlush_) {
    // Nothing moves in a step of static bodies, but it empties the broad phase's move buffer,
    // which would otherwise grow with every change.
    pendingFlush_ = false;
    world_.Step(Time::fixedDeltaTime(), 1, 1);
  }
}

const PhysicsWorld2D::Slot* PhysicsWorld2D::SlotOf(const Collider2D* c) const {
  if (c->world_ != this || c->slot_ < 0) return nullptr;
  return &slots_[c->slot_];
}

Collider2D* PhysicsWorld2D::Accept(b2Fixture* f, int mask) const {
  auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
  const Slot* s = c ? SlotOf(c) : nullptr;
  // The layer is the one seen at the last sync, while the active check below is made at the time
  // of the query.
  if (!s || !s->live || !InMask(s->layer, mask)) return nullptr;
  // Also covers an object moved under an inactive parent since the last step.
  return c->isActiveAndEnabled() ? c : nullptr;
}

bool PhysicsWorld2D::Above(const Collider2D* a, const Collider2D* b) const {
  float za = SlotOf(a)->z, zb = SlotOf(b)->z;
  if (za != zb) return za < zb;
  // At equal depth the larger object id wins, then the larger collider id, so the order in which
  // Box2D reports fixtures does not decide the result.
  uint64_t ia = a->owner()->GetInstanceID(), ib = b->owner()->GetInstanceID();
  if (ia != ib) return ia > ib;
  return a->GetInstanceID() > b->GetInstanceID();
}

std::vector<Ref<Collider2D>> PhysicsWorld2D::OverlapBox(Vector2 centre, Vector2 size,
                                                        float angleDegrees, int mask) {
  std::vector<Ref<Collider2D>> out;
  if (closed_ || !Finite(centre) || !Finite(size) || !std::isfinite(angleDegrees)) return out;
  // A negative size counts as its absolute value, and a zero size becomes a tiny box, close to a
  // point test.
  Vector2 half = glm::max(glm::abs(size) * 0.5f, Vector2(kMinHalfExtent));
  b2PolygonShape query;
  query.SetAsBox(half.x, half.y, ToB2(centre), glm::radians(angleDegrees));
  query.m_radius = 0.0f;
  // SetAsBox has already placed the corners in world space, so the query shape needs no transform
  // of its own.
  b2Transform identity;
  identity.SetIdentity();
  b2AABB aabb;
  query.ComputeAABB(&aabb, identity, 0);

  struct Callback : b2QueryCallback {
    const PhysicsWorld2D* self;
    const b2PolygonShape* shape;
    const b2Transform* xf;
    int mask;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = self->Accept(f, mask);
      // Box2D proposes fixtures by their padded bounding boxes; this tests the real shapes.
      // Returning true afterwards keeps the search going.
      if (c && b2TestOverlap(shape, 0, f->GetShape(), 0, *xf, f->GetBody()->GetTransform()))
        found.push_back(c);
      return true;
    }
  } cb;
  cb.self = this;
  cb.shape = &query;
  cb.xf = &identity;
  cb.mask = mask;
  world_.QueryAABB(&cb, aabb);
  // The tree's order depends on its history; creation order does not.
  std::sort(cb.found.begin(), cb.found.end(), [](const Collider2D* a, const Collider2D* b) {
    return a->GetInstanceID() < b->GetInstanceID();
  });
  out.reserve(cb.found.size());
  for (Collider2D* c : cb.found) out.push_back(RefTo(c));
  return out;
}

Collider2D* PhysicsWorld2D::TopmostAt(Vector2 point, int mask) {
  if (closed_ || !Finite(point)) return nullptr;
  struct Callback : b2QueryCallback {
    const PhysicsWorld2D* self;
    b2Vec2 p;
    int mask;
    Collider2D* best = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = self->Accept(f, mask);
      if (c && f->TestPoint(p) && (!best || self->Above(c, best))) best = c;
      return true;
    }
  } cb;
  cb.self = this;
  cb.p = ToB2(point);
  cb.mask = mask;
  b2AABB aabb;
  // The small box only gathers candidates; TestPoint makes the exact decision.
  aabb.lowerBound = cb.p - b2Vec2(kMinHalfExtent, kMinHalfExtent);
  aabb.upperBound = cb.p + b2Vec2(kMinHalfExtent, kMinHalfExtent);
  world_.QueryAABB(&cb, aabb);
  return cb.best;
}

RaycastHit2D PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction, float distance, int mask) {
  RaycastHit2D hit;
  if (closed_ || !Finite(origin) || !Finite(direction) || std::isnan(distance)) return hit;
  float len = glm::length(direction);
  Vector2 dir = len > 0 ? direction / len : Vector2(0, 0);
  // Box2D's ray cast does not report a polygon that contains the origin, so that case needs its
  // own query. It comes before the length check below so that a zero direction still gets its
  // point test.
  if (Collider2D* inside = TopmostAt(origin, mask)) {
    hit.collider = RefTo(inside);
    hit.point = origin;
    hit.normal = -dir;
    return hit;
  }
  if (len <= 0 || !(distance > 0) || !Finite(dir)) return hit;
  float reach = std::min(distance, kMaxRayLength);

  struct Callback : b2RayCastCallback {
    const PhysicsWorld2D* self;
    int mask;
    Collider2D* best = nullptr;
    // Above 1, the largest fraction a hit can have, so the first accepted hit wins outright and
    // Above is not called while best is null.
    float fraction = 2.0f;
    b2Vec2 point, normal;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
      Collider2D* c = self->Accept(f, mask);
      if (!c) return -1.0f;  // ignore, keep the segment as it is
      // Equal fractions (two edges in line) go to the topmost, whatever the tree's order.
      if (frac < fraction || (frac == fraction && self->Above(c, best))) {
        best = c;
        fraction = frac;
        point = p;
        normal = n;
      }
      // Clips the ray to the best hit so far: after one at 0.4, nothing beyond 0.4 is considered.
      return fraction;
    }
  } cb;
  cb.self = this;
  cb.mask = mask;
  world_.RayCast(&cb, ToB2(origin), ToB2(origin + dir * reach));
  if (!cb.best) return hit;
  hit.collider = RefTo(cb.best);
  hit.point = FromB2(cb.point);
  hit.normal = FromB2(cb.normal);
  // The fraction is of the clipped length: with a reach of 10, a hit at 0.25 lies at distance 2.5.
  hit.distance = cb.fraction * reach;
  return hit;
}

Bounds2D PhysicsWorld2D::BoundsOf(const Collider2D* c) const {
  const Slot* s = SlotOf(c);
  if (!s || !s->live || !s->body || !c->isActiveAndEnabled()) return Bounds2D{};
  // The box encloses the turned shape, so a unit square turned 45 degrees measures about 1.41 on
  // each side.
  const b2AABB& box = s->body->GetFixtureList()->GetAABB(0);
  return Bounds2D{FromB2(box.lowerBound), FromB2(box.upperBound)};
}

bool PhysicsWorld2D::Contains(const Collider2D* c, Vector2 point) const {
  const Slot* s = SlotOf(c);
  if (!s || !s->live || !s->body || !Finite(point) || !c->isActiveAndEnabled()) return false;
  const b2Fixture* f = s->body->GetFixtureList();
  return f && f->TestPoint(ToB2(point));
}

void PhysicsWorld2D::RoutePress() {
  if (closed_) return;
  const Touch* touch = engine_->input().Find(0);
  const bool began = touch && touch->phase == TouchPhase::Began;
  // A missing touch counts as over, so a press is released even if its Ended phase was not seen
  // here.
  const bool over =
      !touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled;
  // A new touch beginning while an object is still held releases that object first, before the new
  // press is routed.
  if (pressed_.get() && (over || began)) {
    // Taken out of pressed_ before the handlers run, so they already see the press as finished.
    Ref<GameObject> go = std::move(pressed_);
    pressed_.reset();
    if (go.alive()) Deliver(go.get(), false);
  }
  // closed_ is read again because an OnMouseUp handler may have uninstalled physics.
  if (!began || closed_) return;
  Camera* camera = Camera::main();
  if (!camera) {
    if (!warnedNoCamera_) {
      warnedNoCamera_ = true;
      Debug::LogWarning(
          "[physics.no-camera] a press began but there is no main camera to map it "
          "into the world; presses are not routed");
    }
    return;
  }
  Vector3 world = camera->ScreenToWorldPoint(Vector3(touch->position, 0.0f));
  Collider2D* c = TopmostAt(Vector2(world), ~kPressIgnoredLayers);
  if (!c) return;
  // Stored before the handlers run, so pressedObject already names this object inside OnMouseDown.
  pressed_ = c->gameObject();
  Deliver(pressed_.get(), true);
}

}  // namespace engine
