#include "platform/ui/paged_scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/rect_mask_2d.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

// A pager as wide as the screen (540 px, 1080 canvas units) and 600 units tall around the
// screen's middle, three cards, a dot per card at the bottom and previous / next buttons at the
// top, like the menu's home page.
struct PagerScene : UiScene {
  Ref<GameObject> pagerObject, content;
  Ref<PagedScrollView> pager;
  std::vector<Ref<GameObject>> cards;
  std::vector<Ref<Image>> dots;
  Ref<GameObject> previousButton, nextButton;
  std::vector<int> changes;

  explicit PagerScene(int pages = 3) {
    pagerObject = Box("Pager", nullptr, {0, 0}, {0, 600});
    RT(pagerObject)->SetAnchors({0, 0.5f}, {1, 0.5f});
    auto viewport = Box("Viewport", pagerObject->transform(), {0, 0}, {0, 0}, false);
    RT(viewport)->SetAnchors({0, 0}, {1, 1});
    viewport->AddComponent<RectMask2D>();
    content = CreateUIObject("Content", viewport->transform());
    for (int i = 0; i < pages; ++i) {
      cards.push_back(CreateUIObject("Card" + std::to_string(i), content->transform()));
      cards.back()->AddComponent<Image>();
      dots.push_back(Box("Dot" + std::to_string(i), nullptr, {-60.0f + 60 * i, -900}, {30, 30})
                         ->GetComponent<Image>());
    }
    pager = pagerObject->AddComponent<PagedScrollView>();
    pager->content = RefTo(RT(content));
    pager->viewport = RefTo(RT(viewport));
    pager->indicators = dots;
    pager->onPageChanged.push_back([this](int page) { changes.push_back(page); });
    previousButton = Box("PreviousButton", nullptr, {-300, 900}, {150, 150});
    previousButton->AddComponent<Button>()->onClick.push_back([this] { pager->Previous(); });
    nextButton = Box("NextButton", nullptr, {300, 900}, {150, 150});
    nextButton->AddComponent<Button>()->onClick.push_back([this] { pager->Next(); });
    Frame();
  }

  float contentX() const { return RT(content)->anchoredPosition().x; }
  float pageWidth() const { return RT(pagerObject)->rect().width; }
  // Which card the player sees in the middle of the screen, or -1.
  int cardInView() {
    for (size_t i = 0; i < cards.size(); ++i) {
      Vector2 at;
      if (UiScreenCenter(*cards[i], at) && std::fabs(at.x - engine.screenWidth() / 2.0f) < 0.5f)
        return static_cast<int>(i);
    }
    return -1;
  }
  void Settle() {
    for (int i = 0; i < 60; ++i) Frame();
  }
  // Presses in the middle of the pager, passes the drag threshold (12 px, which do not move
  // the content), then drags `pages` page widths towards the later pages (finger going left)
  // in `frames` equal moves, holds still for `hold` frames and lifts.
  void Swipe(float pages, int frames, int hold) {
    const float px = pages * engine.screenWidth();
    Vector2 p(engine.screenWidth() / 2.0f, 600);
    Down(p);
    p.x -= px < 0 ? -12 : 12;
    Move(p);
    for (int i = 0; i < frames; ++i) {
      p.x -= px / frames;
      Move(p);
    }
    for (int i = 0; i < hold; ++i) Frame();
    Up();
  }
};

TEST(PagedScrollView, LaysThePagesOutSideBySideAsWideAsTheView) {
  PagerScene s;
  EXPECT_EQ(s.pager->pageCount(), 3);
  EXPECT_EQ(s.pager->currentPage(), 0);
  EXPECT_EQ(s.cardInView(), 0);
  EXPECT_FLOAT_EQ(RT(s.content)->rect().width, 3 * 1080);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(RT(s.cards[i])->rect().width, 1080) << i;
    EXPECT_FLOAT_EQ(RT(s.cards[i])->rect().height, 600) << i;
  }
  // A card hidden is no page.
  s.cards[1]->SetActive(false);
  s.Frame();
  EXPECT_EQ(s.pager->pageCount(), 2);
  s.pager->GoToPage(1, false);
  s.Frame();
  EXPECT_EQ(s.cardInView(), 2);
}

TEST(PagedScrollView, ADragEndsOnTheNearestPageAndAFlickGoesOnToTheNext) {
  struct Case {
    const char* what;
    int start;
    float pages;  // dragged towards the later pages
    int frames, hold;
    int end;
  } cases[] = {
      {"a third, slowly, held", 0, 0.3f, 30, 10, 0},
      {"a third, slowly, lifted while moving", 0, 0.3f, 30, 0, 0},
      {"past the half, held", 0, 0.6f, 30, 10, 1},
      {"back past the half, held", 2, -0.6f, 30, 10, 1},
      {"one and a half and more, held", 0, 1.6f, 60, 10, 2},
      {"a short fast flick", 0, 0.15f, 3, 0, 1},
      {"a short fast flick back", 1, -0.15f, 3, 0, 0},
      {"a flick stopped before the lift", 0, 0.3f, 3, 10, 0},
      // 38 units in a frame: fast enough, but short of flickDistance.
      {"a fast nudge too short for a flick", 0, 0.035f, 1, 0, 0},
      {"a flick at the last page", 2, 0.15f, 3, 0, 2},
      {"a pull before the first page", 0, -0.6f, 30, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PagerScene s;
    s.pager->GoToPage(c.start, false);
    s.Frame();
    ASSERT_EQ(s.cardInView(), c.start);
    s.changes.clear();
    s.Swipe(c.pages, c.frames, c.hold);
    EXPECT_EQ(s.pager->currentPage(), c.end);  // decided on the release
    s.Settle();
    EXPECT_FALSE(s.pager->isGliding());
    EXPECT_FLOAT_EQ(s.contentX(), -1080.0f * c.end);
    EXPECT_EQ(s.cardInView(), c.end);
    EXPECT_EQ(s.changes, c.end == c.start ? std::vector<int>{} : std::vector<int>{c.end});
  }
}

TEST(PagedScrollView, TheViewGlidesToThePageOverAFewFrames) {
  PagerScene s;
  s.Swipe(0.6f, 30, 10);
  std::vector<float> path{s.contentX()};
  for (int i = 0; i < 45; ++i) {
    s.Frame();
    path.push_back(s.contentX());
  }
  EXPECT_GT(path[0], -1080 * 0.7f);  // not there at the release
  EXPECT_LT(path[1], path[0]);
  for (size_t i = 1; i < path.size(); ++i) EXPECT_LE(path[i], path[i - 1]) << i;  // no bounce
  EXPECT_LT(path[15], -1060);           // as good as there after a quarter of a second
  EXPECT_FLOAT_EQ(path.back(), -1080);  // and exactly there, at rest, after three quarters
  EXPECT_FALSE(s.pager->isGliding());
}

TEST(PagedScrollView, PreviousAndNextButtonsStopAtTheEnds) {
  PagerScene s;
  struct Step {
    const char* button;
    int page;
  } steps[] = {{"PreviousButton", 0},
               {"NextButton", 1},
               {"NextButton", 2},
               {"NextButton", 2},
               {"PreviousButton", 1}};
  int before = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    auto button = step.button == std::string("NextButton") ? s.nextButton : s.previousButton;
    s.Tap(s.Center(button));
    EXPECT_EQ(s.pager->currentPage(), step.page);
    if (step.page != before) {
      EXPECT_EQ(s.cardInView(), -1);  // on its way
    }
    before = step.page;
    s.Settle();
    EXPECT_EQ(s.cardInView(), step.page);
  }
  EXPECT_EQ(s.changes, (std::vector<int>{1, 2, 1}));
}

TEST(PagedScrollView, TheIndicatorsShowTheCurrentPage) {
  PagerScene s;
  auto on = std::make_shared<Sprite>(), off = std::make_shared<Sprite>();
  s.pager->indicatorOnSprite = on;
  s.pager->indicatorOffSprite = off;
  s.pager->indicatorOnColor = {1, 0.8f, 0.2f, 1};
  s.pager->indicatorOffColor = {1, 1, 1, 0.3f};
  auto expectLit = [&](int lit) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      Image& dot = *s.dots[i];
      EXPECT_EQ(dot.sprite, i == lit ? on : off);
      EXPECT_EQ(dot.vertexColor(),
                i == lit ? s.pager->indicatorOnColor : s.pager->indicatorOffColor);
    }
  };
  s.Frame();
  expectLit(0);
  s.Swipe(0.6f, 30, 10);
  expectLit(1);  // with the release, before the glide ends
  s.Tap(s.Center(s.nextButton));
  expectLit(2);
  s.pager->GoToPage(0, false);
  expectLit(0);
}

TEST(PagedScrollView, AResizedViewStaysOnItsPage) {
  PagerScene s;
  s.pager->GoToPage(1, false);
  s.Frame();
  s.engine.SetScreenSize(800, 1200);  // the canvas is 1600 units wide now
  s.Frame();
  EXPECT_FLOAT_EQ(s.pageWidth(), 1600);
  EXPECT_FLOAT_EQ(RT(s.cards[1])->rect().width, 1600);
  EXPECT_FLOAT_EQ(s.contentX(), -1600);
  EXPECT_EQ(s.cardInView(), 1);
  // Resized mid-glide: it lands on the page it was heading for.
  s.Tap(s.Center(s.nextButton));
  s.Frame();
  s.engine.SetScreenSize(540, 1200);
  s.Frame();
  EXPECT_EQ(s.cardInView(), 2);
  EXPECT_FLOAT_EQ(s.contentX(), -2160);
  // And the half-page rule uses the new width.
  s.Swipe(-0.6f, 30, 10);
  s.Settle();
  EXPECT_EQ(s.cardInView(), 1);
  EXPECT_EQ(s.changes, (std::vector<int>{1, 2, 1}));
}

TEST(PagedScrollView, TheWheelTurnsOnePagePerStep) {
  PagerScene s;
  s.engine.input().Wheel({270, 600}, {0, -1});
  s.Frame();
  EXPECT_EQ(s.pager->currentPage(), 1);
  s.engine.input().Wheel({270, 600}, {0, 1});
  s.Frame();
  s.Settle();
  EXPECT_EQ(s.cardInView(), 0);
}

TEST(PagedScrollView, DisabledMidGlideItRestsOnItsPage) {
  PagerScene s;
  s.Tap(s.Center(s.nextButton));
  ASSERT_TRUE(s.pager->isGliding());
  s.pagerObject->SetActive(false);
  EXPECT_FLOAT_EQ(s.contentX(), -1080);
  s.pagerObject->SetActive(true);
  s.Frame();
  EXPECT_EQ(s.cardInView(), 1);
}

}  // namespace
}  // namespace engine
