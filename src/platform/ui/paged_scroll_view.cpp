#include "platform/ui/paged_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace engine {

namespace {
// The release speed is the content's motion over this last stretch of the drag, so a finger
// that stops before it lifts has no speed left.
constexpr double kSpeedWindow = 0.1;
}  // namespace

PagedScrollView::PagedScrollView() {
  horizontal = true;
  vertical = false;
  movementType = MovementType::Elastic;  // a pull past either end gives, then glides back
  inertia = false;                       // the glide to a page replaces it
}

std::vector<RectTransform*> PagedScrollView::Pages() const {
  std::vector<RectTransform*> out;
  if (!content.alive()) return out;
  for (Transform* t : content->children())
    if (auto* rt = dynamic_cast<RectTransform*>(t); rt && rt->owner() && rt->owner()->activeSelf())
      out.push_back(rt);
  return out;
}

int PagedScrollView::pageCount() const { return static_cast<int>(Pages().size()); }

float PagedScrollView::PageWidth() const {
  RectTransform* view = viewRect();
  return view ? view->rect().width : 0;
}

bool PagedScrollView::LayOut() {
  if (!content.alive() || !viewRect()) return false;
  std::vector<RectTransform*> pages = Pages();
  const float w = PageWidth();
  std::vector<Transform*> seen(pages.begin(), pages.end());
  if (w == laidOut_->width && seen == laidOut_->pages) return false;
  laidOut_->width = w;
  laidOut_->pages = std::move(seen);
  const int n = static_cast<int>(pages.size());
  content->Place({0, 0}, {0, 1}, {0, 0.5f}, {ContentPosition().x, 0}, {n * w, 0});
  for (int i = 0; i < n; ++i) pages[i]->Place({0, 0}, {0, 1}, {0, 0.5f}, {i * w, 0}, {w, 0});
  SetPage(std::clamp(page_, 0, std::max(0, n - 1)));
  return true;
}

void PagedScrollView::SetPage(int page) {
  if (page == page_) return;
  page_ = page;
  ShowIndicators();
  auto handlers = onPageChanged;  // a handler may add or drop handlers
  for (auto& f : handlers)
    if (f) f(page_);
}

void PagedScrollView::JumpTo(int page) {
  gliding_ = false;
  glideVelocity_ = 0;
  SetPage(page);
  SetContentPosition({PageX(page_), ContentPosition().y});
}

void PagedScrollView::GoToPage(int page, bool animate) {
  if (LayOut() && !isDragging()) JumpTo(page_);
  const int n = pageCount();
  if (n == 0) return;
  page = std::clamp(page, 0, n - 1);
  // Nothing would run the glide on an inactive view.
  if (!animate || !isActiveAndEnabled()) {
    JumpTo(page);
    return;
  }
  SetPage(page);
  if (!isDragging()) gliding_ = true;  // else the release decides
}

void PagedScrollView::ShowIndicators() {
  for (size_t i = 0; i < indicators.size(); ++i) {
    Image* image = indicators[i].alive() ? indicators[i].get() : nullptr;
    if (!image) continue;
    const bool on = static_cast<int>(i) == page_;
    if (const SpritePtr& sprite = on ? indicatorOnSprite : indicatorOffSprite)
      image->sprite = sprite;
    image->color = on ? indicatorOnColor : indicatorOffColor;
  }
}

void PagedScrollView::Record() {
  const double now = Engine::Current().realTime();
  const float x = ContentPosition().x;
  std::vector<Sample>& s = samples_.value;
  if (!s.empty() && s.back().time == now)
    s.back().x = x;
  else
    s.push_back({now, x});
  // Keep the window and the sample just before it.
  size_t drop = 0;
  while (drop + 2 < s.size() && now - s[drop + 1].time > kSpeedWindow) ++drop;
  s.erase(s.begin(), s.begin() + static_cast<long>(drop));
}

float PagedScrollView::ReleaseSpeed() const {
  const std::vector<Sample>& s = samples_.value;
  if (s.size() < 2) return 0;
  const Sample& last = s.back();
  size_t from = s.size() - 2;
  while (from > 0 && last.time - s[from - 1].time <= kSpeedWindow) --from;
  const double dt = last.time - s[from].time;
  return dt > 0 ? static_cast<float>((last.x - s[from].x) / dt) : 0.0f;
}

void PagedScrollView::OnEnable() {
  ScrollRect::OnEnable();
  LayOut();
  JumpTo(page_);
  ShowIndicators();
}

void PagedScrollView::OnDisable() {
  ScrollRect::OnDisable();
  // A glide or a drag cut short would leave the view between two pages.
  if (content.alive()) JumpTo(page_);
}

void PagedScrollView::Update() {
  if (LayOut() && !isDragging()) JumpTo(page_);
  ScrollRect::Update();
  if (isDragging()) Record();
  ShowIndicators();
}

void PagedScrollView::Settle(float dt) {
  if (!gliding_) return;
  const float target = PageX(page_);
  float x = SmoothDamp(ContentPosition().x, target, glideVelocity_, snapTime, dt);
  if (std::fabs(x - target) < 0.5f) {
    x = target;
    gliding_ = false;
    glideVelocity_ = 0;
  }
  SetContentPosition({x, ContentPosition().y});
}

void PagedScrollView::OnBeginDrag(PointerEventData& e) {
  ScrollRect::OnBeginDrag(e);
  if (!isDragging()) return;
  gliding_ = false;  // caught mid-glide: the finger has it now
  glideVelocity_ = 0;
  samples_->clear();
  dragStartX_ = ContentPosition().x;
  Record();
}

void PagedScrollView::OnDrag(PointerEventData& e) {
  ScrollRect::OnDrag(e);
  if (isDragging()) Record();
}

void PagedScrollView::OnEndDrag(PointerEventData& e) {
  const bool wasDragging = isDragging();
  if (wasDragging) Record();
  ScrollRect::OnEndDrag(e);
  if (!wasDragging) return;
  if (LayOut()) {  // the view changed under the finger: no page to judge the drag by
    JumpTo(page_);
    return;
  }
  const int n = pageCount();
  const float w = PageWidth();
  if (n == 0 || w <= 0) return;
  const float x = ContentPosition().x;
  const float at = -x / w;  // in pages from the first
  const float speed = ReleaseSpeed();
  int target;
  if (std::fabs(speed) >= flickSpeed && std::fabs(x - dragStartX_) >= flickDistance) {
    // Content moving left brings the later pages in.
    target = speed < 0 ? static_cast<int>(std::floor(at + 0.01f)) + 1
                       : static_cast<int>(std::ceil(at - 0.01f)) - 1;
  } else {
    target = static_cast<int>(std::lround(at));
  }
  SetPage(std::clamp(target, 0, n - 1));
  gliding_ = true;
  // Carry the finger's speed into the glide when it points the same way.
  glideVelocity_ = (PageX(page_) - x) * speed > 0 ? speed : 0;
}

void PagedScrollView::OnScroll(PointerEventData& e) {
  const Vector2 d = e.scrollDelta;
  const float step = std::fabs(d.y) > std::fabs(d.x) ? d.y : d.x;
  // Turned away from the user, as a plain scroll view moves towards its start.
  if (step > 0)
    Previous();
  else if (step < 0)
    Next();
}

}  // namespace engine
