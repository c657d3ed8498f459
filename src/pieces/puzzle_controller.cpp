#include "pieces/puzzle_controller.h"

#include "board/game_config.h"
#include "board/game_layers.h"
#include "board/piece_shape_generator.h"
#include "board/puzzle_generator.h"
#include "controls/player_controller.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/music_manager.h"
#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

using engine::Vector2;
using engine::Vector3;

void PuzzleController::Awake() {
  puzzleTransform = engine::RefTo(transform());
  collider2D = GetComponent<engine::BoxCollider2D>();
}

engine::Transform* PuzzleController::node() const {
  return puzzleTransform.get() ? puzzleTransform.get() : transform();
}

bool PuzzleController::IsRotatingMode() {
  PuzzleGenerator* board = GameScene::Board();
  return board && board->isRotatingMode;
}

void PuzzleController::OnInit(int _positionX, int _positionY, int _index, Vector2 _rightPos) {
  idPositionX = _positionX;
  idPositionY = _positionY;
  currentIndex = _index;
  rightPos = Vector3(_rightPos.x, _rightPos.y, -1.0f);
}

void PuzzleController::SetScalePuzzle(float _scaleRatio) {
  float s = GameConfig::NEW_PUZZLE_DEFAULT_SCALE_IN_WORLD * _scaleRatio;
  node()->SetLocalScale(Vector3(s, s, s));
  UsePressArea(false);
}

void PuzzleController::SetScaleDefault() {
  const float s = GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL_WORLD;
  node()->SetLocalScale(Vector3(s, s, 1.0f));
}

void PuzzleController::SetScaleNewDefault() {
  const float s = GameConfig::NEW_PUZZLE_SCALE_IN_SCROLL;
  node()->SetLocalScale(Vector3(s, s, 1.0f));
  UsePressArea(true);
}

void PuzzleController::UsePressArea(bool tray) {
  auto box = collider2D ? collider2D : GetComponent<engine::BoxCollider2D>();
  if (!box || tray == trayPressArea_) return;
  if (!tray) {
    box->size = boardPressSize_;
    box->offset = boardPressOffset_;
    trayPressArea_ = false;
    return;
  }
  auto filter = GetComponent<engine::MeshFilter>();
  if (!filter || !filter->mesh || filter->mesh->vertices.empty()) return;
  Vector2 lo(filter->mesh->vertices[0]), hi = lo;
  for (const auto& v : filter->mesh->vertices) {
    lo = glm::min(lo, Vector2(v));
    hi = glm::max(hi, Vector2(v));
  }
  boardPressSize_ = box->size;
  boardPressOffset_ = box->offset;
  box->size = hi - lo;
  box->offset = (lo + hi) * 0.5f;
  trayPressArea_ = true;
}

void PuzzleController::ResetToTargetPos() {
  ResetRotateTransform();
  node()->SetLocalPosition(targetPos);
  RotateInScroll();
}

void PuzzleController::SetNewTargetPosInScroll(Vector3 _targetPos, int _index) {
  targetPos = _targetPos;
  currentIndex = _index;
  ResetToTargetPos();
  isInScroll = true;
}

void PuzzleController::RotateInScroll() {
  if (!IsRotatingMode()) return;
  for (int i = 0; i < totalRotate; ++i) RotateInScrollOneTime();
}

void PuzzleController::RotateInScrollOneTime() {
  engine::Transform* t = node();
  // The turn pivots on the cell's centre, so a turned piece sits centred in its slot like an
  // upright one. A fixed move after the turn left it a quarter of a cell off, and more or less
  // so with the camera's zoom, although the tray's scale does not follow the zoom.
  const Vector3 cell(PieceShapeGenerator::CellCentre(), 0);
  const Vector3 before = t->TransformPoint(cell);
  t->Rotate(Vector3(0, 0, 90), engine::Space::Self);
  t->SetPosition(t->position() + (before - t->TransformPoint(cell)));
  targetPos = t->localPosition();
}

void PuzzleController::SetTotalRotate() {
  totalRotate = static_cast<int>(node()->eulerAngles().z) / 90;
}

void PuzzleController::ResetRotateTransform() {
  if (!IsRotatingMode()) return;
  node()->SetEulerAngles(Vector3(0, 180, 0));
}

// ---- press, drag and release ----

namespace {

// A press becomes a drag only when held this long; a shorter one is a tap (a quarter turn in
// rotation mode), and a finger that merely brushes a piece does not move it.
constexpr float kHoldSeconds = 0.15f;
// A held piece rides this many r above the finger, so that the finger does not hide it.
constexpr float kLiftAboveFinger = 0.8f;
// Where the finger may go with the piece following, in viewport units: past the 5 % side
// margins or into the top 10 % the piece slides along the edge or stays, so it never leaves
// the screen (the board, 90 % wide, lies inside the margins).
constexpr float kDragMinVx = 0.05f, kDragMaxVx = 0.95f, kDragMaxVy = 0.9f;
// A group stays above the bottom 35 % (over the dock's foot, which a banner may raise): only single
// pieces go back into the tray below.
constexpr float kGroupMinVy = 0.35f;
// A piece dropped below 40 % of the screen lies over the tray or the
// toolbar; it is raised by this many world units so that it does not stay hidden behind them.
constexpr float kDropOverDockVy = 0.4f;
constexpr float kRaiseOverDock = 1.6f;
// Inner bounds of the merge windows, in r: adjacent homes lie about 0.67 r apart in the world
// (4.454149 x 0.9 / columns), inside both windows; GameConfig holds the outer bounds.
constexpr float kMergeMinX = 0.62f, kMergeMinY = 0.57f;

engine::Camera* Cam() { return engine::Camera::main(); }

using GameScene::Board;
using GameScene::BoardNode;
using GameScene::PointerViewport;
using GameScene::PointerWorld;
using GameScene::Ratio;
using GameScene::Tray;

void SetGroupColliders(engine::Transform* group, bool on) {
  for (engine::Transform* child : group->children())
    if (auto c = child->owner()->GetComponent<engine::BoxCollider2D>()) c->SetEnabled(on);
}

}  // namespace

void PuzzleController::PlaySound(int effect) {
  if (auto mm = MusicManager::Instance()) mm->PlayNewSoundEffect(static_cast<SoundEffect>(effect));
}

bool PuzzleController::IsUpright() const {
  Vector3 e = node()->eulerAngles();
  return e.x == 0 && e.z == 0;
}

float PuzzleController::lightUp() const {
  auto r = GetComponent<engine::MeshRenderer>();
  return r && !r->materials.empty() && r->materials[0]
             ? r->materials[0]->GetFloat(engine::PieceShader::kLightUp)
             : 0;
}

void PuzzleController::SetLifted(bool lifted) {
  auto apply = [lifted](engine::GameObject* go) {
    // A piece at home lies flat for good (its landing took the shadow away).
    if (auto pc = go->GetComponent<PuzzleController>(); pc && pc->isInRightPos) return;
    if (auto r = go->GetComponent<engine::MeshRenderer>()) {
      r->sortingOrder = lifted ? 10 : 0;
      if (!r->materials.empty() && r->materials[0])
        r->materials[0]->SetFloat(engine::PieceShader::kShadow, lifted ? 2.2f : 1.0f);
    }
  };
  engine::Transform* t = node();
  if (isMerged && t->parent()) {
    for (engine::Transform* child : t->parent()->children()) apply(child->owner());
  } else {
    apply(t->owner());
  }
}

void PuzzleController::Update() {
  if (engine::Input::touchCount() == 1) OnUpdate();
}

void PuzzleController::OnUpdate() {
  if (isInRightPos || !isHeld) return;
  timer += engine::Time::deltaTime();
  if (timer >= kHoldSeconds) OnDragPuzzle();
}

void PuzzleController::OnMouseDown() {
  if (GameScene::ModalOpen() || engine::Input::touchCount() != 1) return;
  OnClickDownPuzzle();
}

void PuzzleController::OnClickDownPuzzle() {
  timer = 0;
  // On its way home: a press would hold a piece whose release never comes once it lands (it
  // takes no presses then), and its drop would count it off the board a second time.
  if (isInRightPos) return;
  Vector3 w = PointerWorld();
  const int mask = GameLayers::ExtensionPanel.mask();
  if (engine::Physics2D::Raycast(Vector2(w.x, w.y), Vector2(0, 0), 100.0f, mask)) return;
  PlayerController* tray = Tray();
  if (tray) tray->OnRegisterCurrentPuzzle(gameObject());
  if (collider2D) collider2D->SetEnabled(false);
  isHeld = true;
  engine::Transform* dragged = isMerged && node()->parent() ? node()->parent() : node();
  Vector3 dp = dragged->position();
  currentPositionX = w.x - dp.x;
  currentPositionY = w.y - dp.y;
  const engine::Touch* pointer = engine::Input::FindTouch(0);
  grabbedByMouse_ = pointer && pointer->source == engine::PointerSource::Mouse;
  grabLocal_ = dragged->InverseTransformPoint(Vector3(w.x, w.y, dp.z));
  SetLifted(true);
  if (isInScroll) return;
  if (tray) tray->isFirstTimeEnter = true;
  if (isMerged && node()->parent()) SetGroupColliders(node()->parent(), false);
}

void PuzzleController::OnDragPuzzle() {
  PlayerController* tray = Tray();
  if (tray && tray->isDraggingScroll) return;
  const Vector3 w = PointerWorld();
  const Vector3 v = PointerViewport();
  const float r = Ratio();
  engine::Transform* n = isMerged && node()->parent() ? node()->parent() : node();
  const Vector3 cur = n->position();
  float grabX = currentPositionX, grabY = currentPositionY, lift = kLiftAboveFinger * r;
  if (grabbedByMouse_) {
    const Vector3 grab = n->TransformPoint(grabLocal_) - cur;
    grabX = grab.x;
    grabY = grab.y;
    lift = 0;
  }
  const Vector3 follow(w.x - grabX, w.y - grabY + lift, cur.z);
  const Vector3 xOnly(w.x - grabX, cur.y, cur.z);
  const Vector3 yOnly(cur.x, w.y - grabY + lift, cur.z);
  enum { kFollow, kX, kY, kStay } move = kStay;
  const bool sideMargin = v.x > kDragMaxVx || v.x < kDragMinVx;
  if (!isMerged) {
    // The finger in a side margin: a piece still on the screen slides along the side. The
    // finger in the top 10 %: a piece already past the top edge moves sideways only.
    const float pieceVy = Cam() ? Cam()->WorldToViewportPoint(node()->position()).y : 0;
    if (v.x > kDragMinVx && v.x < kDragMaxVx && v.y < kDragMaxVy)
      move = kFollow;
    else if (pieceVy < 1.0f)
      move = sideMargin ? kY : kStay;
    else
      move = sideMargin ? kStay : kX;
  } else {
    const bool inside = v.x > kDragMinVx && v.x < kDragMaxVx;
    const float groupMinVy = kGroupMinVy + GameScene::BottomInset();
    if (v.y > groupMinVy && v.y < kDragMaxVy && inside)
      move = kFollow;
    else if (v.y > kDragMaxVy)
      move = (v.x >= kDragMinVx && v.x <= kDragMaxVx) ? kX : kStay;
    else if (v.y < groupMinVy)
      move = inside ? kX : kStay;
    else if (v.y >= groupMinVy && v.y <= kDragMaxVy && sideMargin)
      move = kY;
  }
  switch (move) {
    case kFollow:
      n->SetPosition(follow);
      break;
    case kX:
      n->SetPosition(xOnly);
      break;
    case kY:
      n->SetPosition(yOnly);
      break;
    case kStay:
      break;
  }
}

void PuzzleController::OnMouseUp() {
  PlayerController* tray = Tray();
  // Sent home while held (the hint) or pressed on its way there (refused): nothing to drop.
  if (isInRightPos && !isHeld) return;
  bool toCleanup = isInRightPos;
  if (!toCleanup && timer < kHoldSeconds) {
    if (isInScroll)
      toCleanup = true;
    else if (!isMerged)
      RotateOutScroll();
  }
  if (!toCleanup && !isInScroll) {
    engine::Transform* restParent = node()->parent();
    const int restCount = restParent ? restParent->childCount() : 0;
    const Vector3 p = Cam() ? Cam()->WorldToViewportPoint(node()->position()) : Vector3(0.5f);
    // Measured on the screen, not from the dock: raised by a banner's height it would lift a
    // turned piece of the bottom row dropped at its home on the smallest boards.
    if (p.y < kDropOverDockVy) {
      if (!isMerged) {
        PlaySound(static_cast<int>(SoundEffect::DAT_PUZZLE_1));
        Vector3 pos = node()->position();
        node()->SetPosition(Vector3(pos.x, pos.y + kRaiseOverDock, pos.z));
      }
    } else if (!IsUpright()) {
      if (timer > kHoldSeconds) PlaySound(static_cast<int>(SoundEffect::DAT_PUZZLE_1));
    } else {
      const Vector2 real = GetRealPos();
      const float d = engine::Distance(real, Vector2(rightPos.x, rightPos.y));
      if (d < GameConfig::PUZZLE_DISTANCE_RIGHTPOS_DEFAULT * Ratio()) {
        if (isMerged)
          MoveAllChildToRightPos();
        else
          MoveToRightPos();
      } else if (isMerged && node()->parent()) {
        engine::Transform* group = node()->parent();
        // Members that join during the loop are searched from as well.
        for (int i = 0; i < group->childCount(); ++i)
          if (auto pc = group->GetChild(i)->owner()->GetComponent<PuzzleController>())
            pc->ShootRayBoxCast();
      } else {
        ShootRayBoxCast();
      }
    }
    // Neither home nor joined to anything: it rests here.
    if (!isInRightPos && node()->parent() == restParent && restParent &&
        restParent->childCount() == restCount)
      KeepInReach();
  }
  // Clean-up, in every case.
  SetLifted(false);
  if (isMerged && node()->parent()) SetGroupColliders(node()->parent(), true);
  if (tray) {
    tray->currClickPuzzle = nullptr;
    tray->isDraggingScroll = false;
    tray->isSwappingPuzzle = false;
  }
  // A piece that landed home within this release stays inert (its collider off).
  if (collider2D && enabled()) collider2D->SetEnabled(true);
  isHeld = false;
}

void PuzzleController::ShootRayBoxCast() {
  if (!IsUpright() || isInRightPos) return;
  const float r = Ratio();
  // Around the cell, not the pivot: the pivot sits up and left of the cell, and a box around it
  // falls short of the neighbour windows to the right and below.
  const Vector3 p = node()->TransformPoint(Vector3(PieceShapeGenerator::CellCentre(), 0));
  const float side = GameConfig::PUZZLE_BOX_RAY_DEFAULT_SIZE * r;
  auto hits = engine::Physics2D::OverlapBoxAll(Vector2(p.x, p.y), Vector2(side, side), 0,
                                               GameLayers::PuzzleControl.mask());
  mergeDir = MergeDirection::NONE;
  for (const auto& hit : hits) {
    if (!hit) continue;
    auto other = hit->GetComponent<PuzzleController>();
    if (!other || other.get() == this) continue;
    if (!OnCheckNeighbor(*other)) continue;
    // A piece on its way home keeps its collider until it lands, but is no neighbour any more.
    if (other->isInScroll || other->isInRightPos || !other->IsUpright()) continue;
    MergeParentPuzzle(other->node());
    MoveToMergePuzzle(mergeDir, other->node());
    break;
  }
  if (timer > kHoldSeconds) PlaySound(static_cast<int>(SoundEffect::DAT_PUZZLE_1));
}

void PuzzleController::KeepInReach() {
  engine::Camera* cam = Cam();
  if (!cam) return;
  engine::Transform* moved = isMerged && node()->parent() ? node()->parent() : node();
  std::vector<engine::Transform*> members;
  if (moved == node())
    members.push_back(node());
  else
    members = moved->children();
  Vector2 lo(INFINITY), hi(-INFINITY);
  for (engine::Transform* m : members) {
    const Vector3 c = m->TransformPoint(Vector3(PieceShapeGenerator::CellCentre(), 0));
    lo = glm::min(lo, Vector2(c));
    hi = glm::max(hi, Vector2(c));
  }
  if (members.empty()) return;
  // The area some camera position within the pan limits shows at this zoom, above the tray
  // (the lower 40 % of the screen); the whole cell stays inside it.
  const float half = PieceShapeGenerator::kCellSize * std::fabs(node()->lossyScale().x) / 2;
  const float h = cam->orthographicSize, w = h * cam->aspect();
  const Vector2 min(GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_LEFT - w + half,
                    GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_DOWN - h + 0.8f * h + half);
  const Vector2 max(GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_RIGHT + w - half,
                    GameConfig::CAMERA_LIMIT_DRAG_DISTANCE_UP + h - half);
  Vector2 shift(0);
  for (int i = 0; i < 2; ++i) {
    if (lo[i] < min[i])
      shift[i] = min[i] - lo[i];
    else if (hi[i] > max[i])
      shift[i] = max[i] - hi[i];
  }
  if (shift != Vector2(0)) moved->SetPosition(moved->position() + Vector3(shift, 0));
}

Vector2 PuzzleController::GetRealPos() const {
  if (isMerged && BoardNode()) {
    Vector3 p = BoardNode()->InverseTransformPoint(node()->position());
    return Vector2(p.x, p.y);
  }
  Vector3 p = node()->localPosition();
  return Vector2(p.x, p.y);
}

// ---- snapping and merging ----

bool PuzzleController::OnCheckNeighbor(PuzzleController& n) {
  const float r = Ratio();
  const Vector3 sp = node()->position(), np = n.node()->position();
  const float a = np.x - sp.x, b = np.y - sp.y;
  const float tol = GameConfig::PUZZLE_SUB_AXIS_DISTANCE_MERGE_DEFAULT * r;
  MergeDirection dir = MergeDirection::NONE;
  if (n.idPositionY == idPositionY) {
    if (n.idPositionX == idPositionX - 1) {
      if (GameConfig::NEW_PUZZLE_RIGHT_DISTANCE * r < a && a < -kMergeMinX * r &&
          std::fabs(b) < tol)
        dir = MergeDirection::RIGHT;
    } else if (n.idPositionX == idPositionX + 1) {
      if (kMergeMinX * r < a && a < GameConfig::NEW_PUZZLE_LEFT_DISTANCE * r && std::fabs(b) < tol)
        dir = MergeDirection::LEFT;
    }
  } else if (n.idPositionX == idPositionX) {
    if (n.idPositionY == idPositionY + 1) {
      if (GameConfig::NEW_PUZZLE_UP_DISTANCE * r < b && b < -kMergeMinY * r && std::fabs(a) < tol)
        dir = MergeDirection::TOP;
    } else if (n.idPositionY == idPositionY - 1) {
      if (kMergeMinY * r < b && b < GameConfig::NEW_PUZZLE_DOWN_DISTANCE * r && std::fabs(a) < tol)
        dir = MergeDirection::BOTTOM;
    }
  }
  if (dir == MergeDirection::NONE) return false;
  mergeDir = dir;
  return true;
}

void PuzzleController::MergeParentPuzzle(engine::Transform* neighbourNode) {
  auto n = neighbourNode->owner()->GetComponent<PuzzleController>();
  PuzzleGenerator* board = Board();
  engine::Transform* boardNode = BoardNode();
  if (!n || !boardNode) return;
  engine::Transform* self = node();
  if (!isMerged && !n->isMerged) {
    auto group = engine::GameObject::Create("Parent " + self->owner()->name);
    group->transform()->SetParent(boardNode, false);
    group->transform()->SetLocalPosition(Vector3(0));
    group->transform()->SetLocalEulerAngles(Vector3(0));
    group->transform()->SetLocalScale(Vector3(1));
    self->SetParent(group->transform(), true);
    neighbourNode->SetParent(group->transform(), true);
    n->isMerged = true;
    if (board) {
      board->DecreaseOutPuzzle();
      board->DecreaseOutPuzzle();
    }
  } else if (!isMerged && n->isMerged) {
    self->SetParent(neighbourNode->parent(), true);
    if (board) board->DecreaseOutPuzzle();
  } else if (isMerged && !n->isMerged) {
    neighbourNode->SetParent(self->parent(), true);
    n->isMerged = true;
    totalChild = 1;
    if (board) board->DecreaseOutPuzzle();
  } else {
    engine::Transform* g = self->parent();
    engine::Transform* h = neighbourNode->parent();
    for (int i = h->childCount() - 1; i >= 0; --i) {
      ++totalChild;
      h->GetChild(i)->SetParent(g, true);
    }
    if (h != g) engine::Destroy(h->gameObject());
  }
}

void PuzzleController::MoveToMergePuzzle(MergeDirection dir, engine::Transform* neighbourNode) {
  auto n = neighbourNode->owner()->GetComponent<PuzzleController>();
  if (!n) return;
  const float dx = std::fabs(n->rightPos.x - rightPos.x);
  const float dy = std::fabs(n->rightPos.y - rightPos.y);
  Vector3 t = neighbourNode->localPosition();
  switch (dir) {
    case MergeDirection::LEFT:
      t.x -= dx;
      break;
    case MergeDirection::RIGHT:
      t.x += dx;
      break;
    case MergeDirection::TOP:
      t.y += dy;
      break;
    case MergeDirection::BOTTOM:
      t.y -= dy;
      break;
    case MergeDirection::NONE:
      break;
  }
  const Vector3 offset = t - node()->localPosition();
  if (isMerged && node()->parent()) {
    engine::Transform* group = node()->parent();
    const int movers = group->childCount() - totalChild;
    std::vector<engine::Ref<PuzzleController>> gliders;
    for (int i = 0; i < movers && i < group->childCount(); ++i)
      if (auto pc = group->GetChild(i)->owner()->GetComponent<PuzzleController>())
        gliders.push_back(pc);
    for (auto& pc : gliders) pc->StartRoutine(pc->MovePuzzleToSpecificPoint(offset));
    totalChild = 0;
  } else {
    StartRoutine(MovePuzzleToSpecificPoint(offset));
  }
}

engine::Routine PuzzleController::MovePuzzleToSpecificPoint(Vector3 _offset) {
  engine::Transform* p = node();
  const Vector3 target = p->localPosition() + _offset;
  for (;;) {
    if (isInRightPos) co_return;  // sent home on the way: the flight home moves it now
    if (engine::Approximately(p->localPosition(), target)) {
      if (p->parent())
        for (engine::Transform* child : p->parent()->children())
          if (auto pc = child->owner()->GetComponent<PuzzleController>()) pc->StartLightUp();
      mergeDir = MergeDirection::NONE;
      isMerged = true;
      co_return;
    }
    p->SetLocalPosition(
        engine::MoveTowards(p->localPosition(), target, 10.0f * engine::Time::deltaTime()));
    co_await engine::NextFrame();
  }
}

void PuzzleController::MoveToRightPos() {
  const bool wasMerged = isMerged;
  // A piece still gliding into a group lies under the group node without being merged yet: it
  // leaves the group too, or it would fly to a home offset by the group and move with it.
  engine::Transform* boardNode = BoardNode();
  if (boardNode && node()->parent() != boardNode && !isInScroll) node()->SetParent(boardNode, true);
  if (wasMerged) {
    isMerged = false;
  } else if (!isInScroll) {
    if (PuzzleGenerator* b = Board()) b->DecreaseOutPuzzle();
  }
  if (isInRightPos) return;
  isInRightPos = true;
  if (auto gm = GameManager::Instance()) gm->IncreaseCurrentScore();
  gameObject()->SetActive(true);
  StartRoutine(MoveToRightPosCour(!wasMerged));
}

engine::Routine PuzzleController::MoveToRightPosCour(bool _solo) {
  engine::Transform* t = node();
  for (;;) {
    if (!engine::Approximately(t->localPosition(), rightPos)) {
      t->SetLocalPosition(
          engine::MoveTowards(t->localPosition(), rightPos, 20.0f * engine::Time::deltaTime()));
      co_await engine::NextFrame();
      continue;
    }
    if (_solo) LightUpAround();
    SettleHome();
    if (collider2D) collider2D->SetEnabled(false);
    Vector3 p = t->localPosition();
    t->SetLocalPosition(Vector3(p.x, p.y, 0));
    SetEnabled(false);
    if (isCorner)
      if (PuzzleGenerator* b = Board()) b->DecreaseTotalCornerNotInPos();
    PlaySound(static_cast<int>(SoundEffect::DAT_PUZZLE_2));
    co_return;
  }
}

void PuzzleController::MoveAllChildToRightPos() {
  engine::Transform* group = node()->parent();
  if (!group || group == BoardNode()) return;
  for (int i = group->childCount() - 1; i >= 0; --i)
    if (auto pc = group->GetChild(i)->owner()->GetComponent<PuzzleController>())
      pc->MoveToRightPos();
  engine::Destroy(group->gameObject());
}

void PuzzleController::SettleHome() {
  // The finished picture lies flat: a piece at home casts no shadow on its neighbours.
  auto r = GetComponent<engine::MeshRenderer>();
  if (!r) return;
  r->sortingOrder = 0;
  if (!r->materials.empty() && r->materials[0])
    r->materials[0]->SetFloat(engine::PieceShader::kShadow, 0.0f);
}

void PuzzleController::SetToRightPos() {
  SettleHome();
  node()->SetLocalPosition(Vector3(rightPos.x, rightPos.y, 0));
  isInRightPos = true;
  if (collider2D)
    collider2D->SetEnabled(false);
  else if (auto c = GetComponent<engine::BoxCollider2D>())
    c->SetEnabled(false);
  SetEnabled(false);
}

// ---- turning on the board and the highlight ----

void PuzzleController::RotateOutScroll() {
  if (!IsRotatingMode()) return;
  const float r = Ratio();
  engine::Transform* t = node();
  t->Rotate(Vector3(0, 0, 90), engine::Space::Self);
  t->Translate(Vector3(GameConfig::TRANSLATE_X_NOT_IN_SCROLL * r,
                       GameConfig::TRANSLATE_Y_NOT_IN_SCROLL * r, 0),
               engine::Space::Self);
}

void PuzzleController::StartLightUp() { StartRoutine(LightUpCour()); }

engine::Routine PuzzleController::LightUpCour() {
  auto r = GetComponent<engine::MeshRenderer>();
  if (!r || r->materials.empty() || !r->materials[0]) co_return;
  engine::MaterialPtr m = r->materials[0];
  float v = m->GetFloat(engine::PieceShader::kLightUp);
  while (v < 0.5f) {
    m->SetFloat(engine::PieceShader::kLightUp, v + 0.05f);
    v = m->GetFloat(engine::PieceShader::kLightUp);
    co_await engine::NextFrame();
  }
  while (v > 0.01f) {
    m->SetFloat(engine::PieceShader::kLightUp, v - 0.05f);
    v = m->GetFloat(engine::PieceShader::kLightUp);
    co_await engine::NextFrame();
  }
}

void PuzzleController::LightUpAround() {
  PuzzleGenerator* b = Board();
  if (!b) return;
  const int S = static_cast<int>(b->size.x);
  const int c = idPositionX, w = idPositionY;
  auto at = [&](int x, int y) -> PuzzleController* {
    if (x < 0 || y < 0 || x >= static_cast<int>(b->boardMatrix.size())) return nullptr;
    if (y >= static_cast<int>(b->boardMatrix[x].size())) return nullptr;
    return b->boardMatrix[x][y].get();
  };
  // The routines run on the lit pieces, which are home and disabled: start them there anyway.
  auto flash = [](PuzzleController* p) { p->StartRoutine(p->LightUpCour()); };
  bool lit = false;
  if (c + 1 != S)
    if (auto* p = at(c + 1, w); p && p->isInRightPos) {
      flash(p);
      lit = true;
    }
  if (c > 0)
    if (auto* p = at(c - 1, w); p && p->isInRightPos) {
      flash(p);
      lit = true;
    }
  if (w > 0)
    if (auto* p = at(c, w - 1); p && p->isInRightPos) {
      flash(p);
      lit = true;
    }
  if (w + 1 != S)
    if (auto* p = at(c, w + 1); p && p->isInRightPos) {
      flash(p);
      flash(this);
      return;
    }
  if (lit) flash(this);
}
