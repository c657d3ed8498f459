#pragma once

#include <functional>
#include <vector>

#include "platform/core/uncopied.h"
#include "platform/render/texture.h"
#include "platform/ui/scroll_rect.h"

namespace engine {

class Image;
class Transform;

// A sideways ScrollRect that shows one page at a time. The pages are the content's active
// children: each is laid out as wide as the viewport and as tall as the content, side by side
// from the content's left edge, and the content is sized to hold them all (laid out again
// whenever the viewport's width or the set of pages changes, keeping the current page in view).
// The content must be a child of the viewport; its layout is this component's.
//
// When a drag ends the view glides to the nearest page; a flick (at least flickSpeed and
// flickDistance) goes on to the next page in its direction however short it was. Previous,
// Next and GoToPage move by whole pages, clamped to the ends; a wheel step turns one page.
// currentPage is the page shown or being glided to (it changes on the release, not during the
// drag); onPageChanged hears each change. Each indicator image stands for the page of its
// index: the current page's shows indicatorOnSprite / indicatorOnColor, the others the "off"
// pair (a null sprite leaves the image's own). Motion runs on unscaled time.
class PagedScrollView : public Cloneable<PagedScrollView, ScrollRect> {
 public:
  PagedScrollView();

  float flickSpeed = 1000.0f;   // canvas units per second, over the last tenth of a second
  float flickDistance = 40.0f;  // canvas units moved since the drag began
  float snapTime = 0.08f;       // the glide's spring: most of the way in 3x this, in seconds
  std::vector<Ref<Image>> indicators;
  SpritePtr indicatorOnSprite, indicatorOffSprite;
  Vector4 indicatorOnColor{1, 1, 1, 1};
  Vector4 indicatorOffColor{1, 1, 1, 0.35f};
  std::vector<std::function<void(int page)>> onPageChanged;

  int pageCount() const;
  int currentPage() const { return page_; }
  // Clamped to the pages there are; without animate, there at once.
  void GoToPage(int page, bool animate = true);
  // Targets for buttons: one page on or back, animated.
  void Next() { GoToPage(page_ + 1); }
  void Previous() { GoToPage(page_ - 1); }
  bool isGliding() const { return gliding_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 protected:
  void Settle(float dt) override;

 private:
  struct Sample {
    double time;
    float x;
  };
  struct Layout {
    float width = -1;
    std::vector<Transform*> pages;
  };
  std::vector<RectTransform*> Pages() const;
  float PageWidth() const;
  // Lays the pages out again if the viewport's width or the pages changed; true if it did.
  bool LayOut();
  float PageX(int page) const { return -page * PageWidth(); }
  void SetPage(int page);
  void JumpTo(int page);
  void ShowIndicators();
  void Record();
  // Content speed (canvas units per second) over the last samples of the drag.
  float ReleaseSpeed() const;

  int page_ = 0;
  bool gliding_ = false;
  float glideVelocity_ = 0;
  float dragStartX_ = 0;
  Uncopied<std::vector<Sample>> samples_;
  Uncopied<Layout> laidOut_;
};

}  // namespace engine
