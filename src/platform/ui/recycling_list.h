#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer_handlers.h"

namespace engine {

class RectTransform;
class ScrollRect;

// A vertical list of many rows of which only those on screen exist: each row that meets the
// viewport (and at most one spare row above and below) is shown by a copy of the row template,
// the "view"; a view whose row leaves is handed to a row that comes in, and the fill callback
// dresses it for that row. Views not in use wait, inactive, in a pool under the content.
//
// It sits beside the ScrollRect that scrolls it (one is added if there is none) and sets it
// vertical and Clamped: drags with inertia and the wheel (scrollSensitivity, canvas units per
// step) scroll it, never past the first or last row. The content is the ScrollRect's (one is
// made under the viewport if it has none); the list stretches it across the viewport, pins it
// to the top and sizes it to the rows. Give the viewport a RectMask2D and a raycast graphic so
// that presses between rows drag too. A Button inside a view clicks on a tap and gives way to the
// scroll once the press drags; a press that stops a fling stops it without clicking.
//
// Row heights (canvas units, at least 1) are read for every row on SetRowCount, on the first
// fill after RecycleAll, on Refresh and when the viewport changes size, and kept as running
// sums; scrolling only looks rows up. Calls made from inside a callback (fill or height) wait
// until the callback returns and then take effect in the same pass.
//
// Not copied by Instantiate.
class RecyclingList : public Component, public IInitializePotentialDragHandler {
 public:
  using RowHeightCallback = std::function<int(int row)>;
  using FillCallback = std::function<void(int row, GameObject& view)>;

  // A UI object (RectTransform) copied for each view; it is made inactive. A view keeps the
  // template's horizontal layout; the list sets its anchors' and pivot's y to the top, its
  // height and its place. Changing it destroys the views made from the old one.
  void SetRowTemplate(const Ref<GameObject>& rowTemplate);
  // Without one, every row is as tall as the template.
  void SetRowHeightCallback(RowHeightCallback f);
  // Called with an active view, placed, whenever a view starts showing a row.
  void SetFillCallback(FillCallback f);

  // Lays the rows out again and fills every visible row, keeping the scroll position as far as
  // the new rows allow.
  void SetRowCount(int n);
  int rowCount() const { return rowCount_; }
  // Every view back to the pool, inactive; nothing is shown until SetRowCount or Refresh.
  void RecycleAll();
  // Re-reads the heights and fills every visible row again (the rows' data changed).
  void Refresh();
  // Scrolls so that `row` is at the top of the viewport, or as near as the ends allow; stops a
  // fling.
  void ScrollToRow(int row);
  void ScrollToTop() { ScrollToRow(0); }

  // Rows that have a view now, in order.
  std::vector<int> rowsWithViews() const;
  // The view showing `row`, or null.
  GameObject* viewOf(int row) const;
  // Distance of a row's top below the content's top, in canvas units (rowCount() for the end),
  // as last laid out.
  float rowTop(int row) const;
  float contentHeight() const { return rowTop(laidRows()); }
  ScrollRect* scrollRect() const { return scroll_.get(); }
  RectTransform* content() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnInitializePotentialDrag(PointerEventData& e) override;

 private:
  struct View {
    Ref<GameObject> go;
    int row = -1;
    bool pending = true;  // not yet filled for this row
    uint64_t filledFrame = 0;
  };
  enum class Refill { None, Resized, Asked };
  struct ScrollListener;

  void Bind(bool withContent = true);
  RectTransform* viewRect() const;
  int laidRows() const { return static_cast<int>(tops_.size()) - 1; }
  // The content's visible band as distances below its top; false without a usable viewport.
  bool Window(float& top, float& bottom) const;
  // One pass: deferred recycling, layout, then views for the rows in the window.
  void Sync();
  void Layout();
  void ScrollWindowTo(float top);
  // The rows that should have views: those in the window and a spare on either side.
  void WantedRows(int& first, int& last) const;
  // Gives those rows their views; true when a callback asked for another pass.
  bool AssignViews(Refill refill);
  bool Interrupted() const { return recycle_ || relayout_ || moved_ || refill_ != Refill::None; }
  Ref<GameObject> TakeView(std::vector<Ref<GameObject>>& leaving);
  void PlaceView(View& v);
  void Release(const Ref<GameObject>& view);
  void DestroyViews();

  Ref<ScrollRect> scroll_;
  Ref<RectTransform> laidContent_;  // the content whose anchors were set
  Ref<GameObject> template_;
  std::shared_ptr<RowHeightCallback> rowHeight_;
  std::shared_ptr<FillCallback> fill_;
  int rowCount_ = 0;
  std::vector<int64_t> tops_{0};  // tops_[i]: the top of row i; tops_.back(): the height
  std::vector<View> views_;       // by row
  std::vector<Ref<GameObject>> pool_;

  bool busy_ = false;
  bool held_ = true;  // after RecycleAll, and before the first SetRowCount
  bool recycle_ = false, relayout_ = false;
  Refill refill_ = Refill::None;
  bool moved_ = false;  // scrolled by a call from inside a callback
  float viewWidth_ = -1, viewHeight_ = -1;
  // Whether the content was coasting after a release at the last Update.
  float lastContentY_ = 0;
  bool flinging_ = false;
};

}  // namespace engine
