#include "platform/ui/recycling_list.h"

#include <algorithm>
#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace engine {

namespace {

// A pass whose callbacks keep asking for another one gives up here and carries on next frame.
constexpr int kMaxRounds = 4;
// Edges closer than this do not make a row visible (float noise from the transforms).
constexpr float kEdge = 0.01f;
// Moving less than this per frame after a release is creeping to a stop, not a fling.
constexpr float kFlingStep = 0.5f;

RectTransform* RectOf(const Ref<GameObject>& go) {
  return go.alive() ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
}

}  // namespace

// The ScrollRect tells the list when the content, its size or the viewport changed, so that
// rows scrolled in by this frame's drag or fling have views before the frame is drawn, whichever
// of the two updates first. Weak: the list holds the ScrollRect already. A copy of the
// ScrollRect (Instantiate) only makes the list look again, which changes nothing.
struct RecyclingList::ScrollListener {
  std::weak_ptr<Object> list;
  void operator()(Vector2) const {
    auto l = std::static_pointer_cast<RecyclingList>(list.lock());
    if (l && l->isActiveAndEnabled()) l->Sync();
  }
};

// The ScrollRect at once; the content waits for the first use, so that a viewport set after
// this is added is the one the content goes under.
void RecyclingList::Awake() { Bind(false); }

void RecyclingList::Bind(bool withContent) {
  if (!scroll_.alive()) {
    GameObject* go = owner();
    if (!go) return;
    scroll_ = go->GetComponent<ScrollRect>();
    if (!scroll_.alive()) scroll_ = go->AddComponent<ScrollRect>();
    scroll_->horizontal = false;
    scroll_->vertical = true;
    scroll_->movementType = ScrollRect::MovementType::Clamped;
    scroll_->onValueChanged.push_back(ScrollListener{weak_from_this()});
  }
  if (!withContent) return;
  if (!scroll_->content.alive()) {
    RectTransform* view = viewRect();
    if (!view) return;
    auto made = CreateUIObject("Content", view);
    scroll_->content = RefTo(static_cast<RectTransform*>(made->transform()));
  }
  if (laidContent_ != scroll_->content) {
    if (laidContent_.alive() && (!views_.empty() || !pool_.empty())) {
      DestroyViews();  // they lie under the old content
      refill_ = Refill::Asked;
    }
    laidContent_ = scroll_->content;
    laidContent_->Place({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, static_cast<float>(tops_.back())});
  }
}

RectTransform* RecyclingList::viewRect() const {
  if (!scroll_.alive()) return nullptr;
  if (scroll_->viewport.alive()) return scroll_->viewport.get();
  return dynamic_cast<RectTransform*>(transform());
}

RectTransform* RecyclingList::content() const {
  return laidContent_.alive() ? laidContent_.get() : nullptr;
}

void RecyclingList::SetRowTemplate(const Ref<GameObject>& rowTemplate) {
  if (rowTemplate.alive() && !RectOf(rowTemplate)) {
    Debug::LogError("[engine.recycling-list-template] \"" + rowTemplate->name +
                    "\" has no RectTransform; a row template is a UI object");
    return;
  }
  if (rowTemplate.alive()) rowTemplate->SetActive(false);
  if (rowTemplate == template_) return;
  template_ = rowTemplate;
  bool showing = !views_.empty();
  DestroyViews();
  if (showing) {
    refill_ = Refill::Asked;
    Sync();
  }
}

void RecyclingList::SetRowHeightCallback(RowHeightCallback f) {
  rowHeight_ = f ? std::make_shared<RowHeightCallback>(std::move(f)) : nullptr;
}

void RecyclingList::SetFillCallback(FillCallback f) {
  fill_ = f ? std::make_shared<FillCallback>(std::move(f)) : nullptr;
}

void RecyclingList::SetRowCount(int n) {
  rowCount_ = std::max(0, n);
  held_ = false;
  relayout_ = true;
  refill_ = Refill::Asked;
  Sync();
}

void RecyclingList::RecycleAll() {
  recycle_ = true;
  relayout_ = true;
  held_ = true;
  Sync();
}

void RecyclingList::Refresh() {
  held_ = false;
  relayout_ = true;
  refill_ = Refill::Asked;
  Sync();
}

void RecyclingList::ScrollToRow(int row) {
  Bind();
  if (!scroll_.alive()) return;
  scroll_->StopMovement();
  row = std::clamp(row, 0, std::max(0, laidRows()));
  ScrollWindowTo(static_cast<float>(tops_[row]));
  moved_ = true;
  Sync();
}

std::vector<int> RecyclingList::rowsWithViews() const {
  std::vector<int> rows;
  for (const View& v : views_)
    if (v.go.alive()) rows.push_back(v.row);
  return rows;
}

GameObject* RecyclingList::viewOf(int row) const {
  auto it = std::lower_bound(views_.begin(), views_.end(), row,
                             [](const View& v, int r) { return v.row < r; });
  return it != views_.end() && it->row == row && it->go.alive() ? it->go.get() : nullptr;
}

float RecyclingList::rowTop(int row) const {
  return static_cast<float>(tops_[std::clamp(row, 0, laidRows())]);
}

bool RecyclingList::Window(float& top, float& bottom) const {
  RectTransform* view = viewRect();
  RectTransform* c = content();
  if (!view || !c) return false;
  Rect r = view->rect();
  if (r.height <= 0) return false;
  float lo, hi;
  if (c->parent() == view && c->localEulerAngles() == Vector3(0) && c->localScale().y != 0) {
    // The usual case, worked in the viewport's units: through world space a long list's far
    // rows would lose a few hundredths of a unit.
    float y = c->localPosition().y, s = c->localScale().y;
    lo = std::min(r.y - y, r.yMax() - y) / s;
    hi = std::max(r.y - y, r.yMax() - y) / s;
  } else {
    Matrix4 m = c->worldToLocalMatrix() * view->localToWorldMatrix();
    lo = INFINITY;
    hi = -INFINITY;
    for (Vector2 corner : {r.min(), r.max(), Vector2(r.x, r.yMax()), Vector2(r.xMax(), r.y)}) {
      float y = (m * Vector4(corner, 0, 1)).y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  }
  // The content's pivot is its top edge.
  top = -hi;
  bottom = -lo;
  return bottom > top;
}

void RecyclingList::ScrollWindowTo(float top) {
  RectTransform* c = content();
  float now = 0, bottom = 0;
  if (!c || !Window(now, bottom)) return;
  float most = std::max(0.0f, static_cast<float>(tops_.back()) - (bottom - now));
  top = std::clamp(top, 0.0f, most);
  if (std::fabs(top - now) <= kEdge) return;
  Vector2 p = c->anchoredPosition();
  p.y += (top - now) * c->localScale().y;
  c->SetAnchoredPosition(p);
}

void RecyclingList::Layout() {
  const int n = rowCount_;
  const float fallback = template_.alive() ? RectOf(template_)->rect().height : 1.0f;
  auto height = rowHeight_;  // the callback may replace itself
  tops_.assign(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    int64_t h = height ? (*height)(i) : static_cast<int64_t>(std::lround(fallback));
    tops_[i + 1] = tops_[i] + std::max<int64_t>(1, h);
  }
  if (RectTransform* c = content()) {
    c->SetSizeDelta({c->sizeDelta().x, static_cast<float>(tops_.back())});
    float top = 0, bottom = 0;
    if (Window(top, bottom)) ScrollWindowTo(top);  // clamps to the new end
  }
  for (View& v : views_) PlaceView(v);
}

void RecyclingList::Update() {
  if (RectTransform* c = content()) {
    float y = c->anchoredPosition().y;
    flinging_ = scroll_.alive() && !scroll_->isDragging() && scroll_->velocity.y != 0 &&
                std::fabs(y - lastContentY_) > kFlingStep;
    lastContentY_ = y;
  }
  Sync();
}

void RecyclingList::OnInitializePotentialDrag(PointerEventData& e) {
  // Phones stop a coasting list on a touch and leave what lies under the finger alone.
  if (flinging_) e.eligibleForClick = false;
  flinging_ = false;
}

void RecyclingList::Sync() {
  if (busy_) return;  // a callback asked: the running pass looks again before it ends
  Bind();
  RectTransform* view = viewRect();
  if (!view || !content()) return;
  busy_ = true;
  Refill refill = Refill::None;
  int round = 0;
  for (; round < kMaxRounds; ++round) {
    moved_ = false;
    if (std::exchange(recycle_, false)) {
      for (View& v : views_) Release(v.go);
      views_.clear();
    }
    Rect r = view->rect();
    if (r.width != viewWidth_ || r.height != viewHeight_) {
      viewWidth_ = r.width;
      viewHeight_ = r.height;
      relayout_ = true;
      refill_ = std::max(refill_, Refill::Resized);
    }
    if (held_) break;
    if (std::exchange(relayout_, false)) Layout();
    refill = std::max(refill, std::exchange(refill_, Refill::None));
    if (Interrupted()) continue;
    bool again = AssignViews(refill);
    refill = Refill::None;
    if (!again) break;
  }
  busy_ = false;
  if (round == kMaxRounds) {
    refill_ = std::max(refill_, refill);
    Debug::LogWarningOnce("[engine.recycling-list-loop] " + owner()->name,
                          "[engine.recycling-list-loop] the callbacks of \"" + owner()->name +
                              "\" ask for a new layout on every fill; carrying on next frame");
  }
}

void RecyclingList::WantedRows(int& first, int& last) const {
  const int n = laidRows();
  first = 0;
  last = -1;
  float top = 0, bottom = 0;
  if (n == 0 || !Window(top, bottom)) return;
  // First row whose bottom is below the window's top; last one whose top is above its bottom.
  first = static_cast<int>(std::upper_bound(tops_.begin() + 1, tops_.end(),
                                            static_cast<int64_t>(std::floor(top + kEdge))) -
                           (tops_.begin() + 1));
  last = static_cast<int>(std::lower_bound(tops_.begin(), tops_.end() - 1,
                                           static_cast<int64_t>(std::ceil(bottom - kEdge))) -
                          tops_.begin()) -
         1;
  first = std::max(0, first - 1);
  last = std::min(n - 1, last + 1);
}

bool RecyclingList::AssignViews(Refill refill) {
  int first = 0, last = -1;
  WantedRows(first, last);
  // The usual frame: the same rows as before, all filled.
  if (refill == Refill::None && static_cast<int>(views_.size()) == last - first + 1 &&
      (views_.empty() || (views_.front().row == first && views_.back().row == last)) &&
      std::all_of(views_.begin(), views_.end(),
                  [](const View& v) { return !v.pending && v.go.alive(); }))
    return false;

  std::vector<View> kept;
  std::vector<Ref<GameObject>> leaving;
  for (View& v : views_) {
    if (!v.go.alive()) continue;
    if (v.row >= first && v.row <= last)
      kept.push_back(std::move(v));
    else
      leaving.push_back(std::move(v.go));
  }
  const uint64_t frame = Engine::Current().frameCount();
  std::vector<View> next;
  next.reserve(std::max(0, last - first + 1));
  size_t k = 0;
  for (int row = first; row <= last; ++row) {
    if (k < kept.size() && kept[k].row == row) {
      View& v = kept[k++];
      if (refill == Refill::Asked || (refill == Refill::Resized && v.filledFrame != frame))
        v.pending = true;
      next.push_back(std::move(v));
      continue;
    }
    Ref<GameObject> go = TakeView(leaving);
    if (!go.alive()) break;
    View v{go, row};
    PlaceView(v);
    next.push_back(std::move(v));
  }
  for (auto& go : leaving) Release(go);
  views_ = std::move(next);

  // Activation hooks and fills may call back into the list: index, not iterators.
  for (size_t i = 0; i < views_.size(); ++i) {
    if (Interrupted()) return true;
    View& v = views_[i];
    if (!v.pending || !v.go.alive()) continue;
    v.pending = false;
    v.filledFrame = frame;
    if (auto fill = fill_) {
      Ref<GameObject> go = v.go;
      (*fill)(v.row, *go);
    }
  }
  return Interrupted();
}

Ref<GameObject> RecyclingList::TakeView(std::vector<Ref<GameObject>>& leaving) {
  while (!leaving.empty()) {
    Ref<GameObject> go = std::move(leaving.back());
    leaving.pop_back();
    if (go.alive()) return go;
  }
  while (!pool_.empty()) {
    Ref<GameObject> go = std::move(pool_.back());
    pool_.pop_back();
    if (!go.alive()) continue;
    go->SetActive(true);
    return go;
  }
  if (!template_.alive()) {
    Debug::LogWarningOnce("[engine.recycling-list-no-template] " + owner()->name,
                          "[engine.recycling-list-no-template] \"" + owner()->name +
                              "\" has rows to show but no row template");
    return Ref<GameObject>();
  }
  Ref<GameObject> go = Instantiate(template_);
  go->transform()->SetParent(content(), false);
  go->SetActive(true);
  return go;
}

void RecyclingList::PlaceView(View& v) {
  RectTransform* rt = RectOf(v.go);
  if (!rt || v.row < 0 || v.row >= laidRows()) return;
  Vector2 at(rt->anchoredPosition().x, -static_cast<float>(tops_[v.row]));
  Vector2 size(rt->sizeDelta().x, static_cast<float>(tops_[v.row + 1] - tops_[v.row]));
  if (rt->anchorMin().y == 1 && rt->anchorMax().y == 1 && rt->pivot().y == 1 &&
      rt->anchoredPosition() == at && rt->sizeDelta() == size)
    return;
  rt->Place({rt->anchorMin().x, 1}, {rt->anchorMax().x, 1}, {rt->pivot().x, 1}, at, size);
}

void RecyclingList::Release(const Ref<GameObject>& view) {
  if (!view.alive()) return;
  view->SetActive(false);
  pool_.push_back(view);
}

void RecyclingList::DestroyViews() {
  for (View& v : views_) Release(v.go);
  for (auto& go : pool_) Destroy(go);
  views_.clear();
  pool_.clear();
}

void RecyclingList::OnDestroy() {
  if (!scroll_.alive()) return;
  auto& listeners = scroll_->onValueChanged;
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                 [this](const std::function<void(Vector2)>& f) {
                                   auto* l = f.target<ScrollListener>();
                                   return l && l->list.lock().get() == this;
                                 }),
                  listeners.end());
}

}  // namespace engine
