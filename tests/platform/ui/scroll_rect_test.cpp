#include "platform/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/rect_mask_2d.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

// A 600 x 300 strip in the middle of the screen (300 x 150 px around (270, 600)) with a masked
// viewport and an 1800-unit content anchored at its left edge, scrolling sideways, like the
// game's piece tray.
struct TrayScene : UiScene {
  Ref<GameObject> strip, viewport, content, piece;
  Ref<ScrollRect> scroll;

  explicit TrayScene(ScrollRect::MovementType type, float contentWidth = 1800) {
    strip = Box("strip", nullptr, {0, 0}, {600, 300});
    viewport = Box("viewport", strip->transform(), {0, 0}, {0, 0}, false);
    RT(viewport)->SetAnchors({0, 0}, {1, 1});
    viewport->AddComponent<RectMask2D>();
    content = CreateUIObject("content", viewport->transform());
    RT(content)->Place({0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {contentWidth, 0});
    piece = GameObject::Create("piece");  // a 3D piece lying in the tray
    piece->transform()->SetParent(content->transform(), false);
    piece->transform()->SetLocalPosition({100, 0, -1});
    scroll = strip->AddComponent<ScrollRect>();
    scroll->content = RefTo(RT(content));
    scroll->viewport = RefTo(RT(viewport));
    scroll->vertical = false;
    scroll->movementType = type;
  }
  float contentX() const { return RT(content)->anchoredPosition().x; }
  void SetContentX(float x) { RT(content)->SetAnchoredPosition({x, 0}); }
  // Press at the centre, pass the drag threshold, then drag by `px` more screen pixels.
  void Drag(float px, bool release = true) {
    Down({270, 600});
    Move({270 + (px < 0 ? -20.0f : 20.0f), 600});
    Move({270 + (px < 0 ? -20.0f : 20.0f) + px, 600});
    if (release) Up();
  }
};

TEST(ScrollRect, DragMovesTheContentByTheDragInCanvasUnits) {
  TrayScene s(ScrollRect::MovementType::Clamped);
  s.scroll->inertia = false;
  s.SetContentX(-600);
  Vector3 pieceBefore = s.piece->transform()->position();
  s.Drag(-50, false);
  EXPECT_TRUE(s.scroll->isDragging());
  EXPECT_NEAR(s.contentX(), -700, 1e-3f);  // 50 px is 100 canvas units here
  s.Move({200, 680});                      // the vertical part is ignored
  EXPECT_NEAR(s.contentX(), -700, 1e-3f);
  EXPECT_FLOAT_EQ(RT(s.content)->anchoredPosition().y, 0);
  s.Up();
  EXPECT_FALSE(s.scroll->isDragging());
  // The piece went along: 100 canvas units are 100 * 10 / 2400 world units at size 5.
  Vector3 moved = s.piece->transform()->position() - pieceBefore;
  EXPECT_NEAR(moved.x, -100 * 10.0f / 2400, 1e-5f);
  EXPECT_NEAR(moved.y, 0, 1e-6f);
}

TEST(ScrollRect, ClampedStopsAtEitherEnd) {
  struct Case {
    float start, dragPx, end;
  };
  const Case cases[] = {{-600, 400, 0}, {-600, -400, -1200}, {-100, 60, 0}, {-1100, -60, -1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragPx);
    TrayScene s(ScrollRect::MovementType::Clamped);
    s.SetContentX(c.start);
    s.Drag(c.dragPx);
    EXPECT_NEAR(s.contentX(), c.end, 1e-3f);
    for (int i = 0; i < 30; ++i) s.Frame();  // the fling ends at the bound too
    EXPECT_NEAR(s.contentX(), c.end, 1e-3f);
  }
}

TEST(ScrollRect, ContentSmallerThanTheViewStaysAtItsPivotSide) {
  TrayScene s(ScrollRect::MovementType::Clamped, 300);
  s.Drag(-100);
  EXPECT_NEAR(s.contentX(), 0, 1e-3f);
  s.Drag(100);
  EXPECT_NEAR(s.contentX(), 0, 1e-3f);
  EXPECT_EQ(s.scroll->normalizedPosition().x, 0);
}

TEST(ScrollRect, ElasticOvershootsWithResistanceAndSpringsBack) {
  TrayScene s(ScrollRect::MovementType::Elastic);
  s.scroll->inertia = false;
  s.Drag(100, false);  // 200 units past the left end
  float over = s.contentX();
  EXPECT_GT(over, 20);
  EXPECT_LT(over, 150);
  s.Frame();
  EXPECT_FLOAT_EQ(s.contentX(), over);  // held while dragging
  s.Up();
  s.Frame();
  EXPECT_LT(s.contentX(), over);
  for (int i = 0; i < 60; ++i) s.Frame();
  EXPECT_NEAR(s.contentX(), 0, 0.5f);
}

TEST(ScrollRect, InertiaDeceleratesAtTheGivenRate) {
  TrayScene s(ScrollRect::MovementType::Clamped, 100000);
  s.SetContentX(-50000);
  s.Frame();
  s.scroll->velocity = Vector2(-300, 0);
  for (int i = 0; i < 60; ++i) s.Frame();  // one second
  EXPECT_NEAR(s.scroll->velocity.x, -300 * 0.135f, 0.05f);
  // Distance is about the integral of 300 * 0.135^t over the second (130 units); frame steps
  // take off up to 2.5.
  float travelled = -50000 - s.contentX();
  EXPECT_NEAR(travelled, 300 * (1 - 0.135f) / -std::log(0.135f), 3.0f);

  s.scroll->StopMovement();
  float x = s.contentX();
  s.Frame();
  EXPECT_EQ(s.contentX(), x);

  s.scroll->inertia = false;
  s.scroll->velocity = Vector2(-300, 0);
  s.Frame();
  EXPECT_EQ(s.contentX(), x);
  EXPECT_EQ(s.scroll->velocity, Vector2(0));
}

TEST(ScrollRect, AFlingKeepsGoingAfterTheRelease) {
  TrayScene s(ScrollRect::MovementType::Clamped);
  s.SetContentX(-200);
  s.Down({270, 600});
  for (int i = 1; i <= 6; ++i) s.Move({270.0f - 15 * i, 600});
  s.Up();
  float released = s.contentX();
  EXPECT_LT(s.scroll->velocity.x, -100);
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_LT(s.contentX(), released - 10);
}

TEST(ScrollRect, NormalizedPositionMapsTheEnds) {
  TrayScene s(ScrollRect::MovementType::Clamped);
  s.Frame();
  std::vector<float> seen;
  s.scroll->onValueChanged.push_back([&](Vector2 v) { seen.push_back(v.x); });
  s.Frame();
  EXPECT_TRUE(seen.empty());
  EXPECT_NEAR(s.scroll->horizontalNormalizedPosition(), 0, 1e-5f);
  s.SetContentX(-1200);
  EXPECT_NEAR(s.scroll->horizontalNormalizedPosition(), 1, 1e-5f);
  s.scroll->SetHorizontalNormalizedPosition(0.25f);
  EXPECT_NEAR(s.contentX(), -300, 1e-3f);
  s.Frame();
  s.Frame();
  ASSERT_EQ(seen.size(), 1u);  // once, in the frame after the change
  EXPECT_NEAR(seen[0], 0.25f, 1e-5f);
}

TEST(ScrollRect, AButtonInTheContentClicksOnATapButNotOnAScroll) {
  TrayScene s(ScrollRect::MovementType::Clamped);
  auto b = s.Box("slot", s.content->transform(), {0, 0}, {200, 200});
  RT(b)->SetAnchors({0, 0.5f}, {0, 0.5f});
  RT(b)->SetAnchoredPosition({300, 0});  // under the strip's centre
  int clicks = 0;
  b->AddComponent<Button>()->onClick.push_back([&] { ++clicks; });
  s.Tap({270, 600});
  EXPECT_EQ(clicks, 1);
  s.Drag(-60);
  EXPECT_EQ(clicks, 1);
  EXPECT_LT(s.contentX(), -100);
}

}  // namespace
}  // namespace engine
