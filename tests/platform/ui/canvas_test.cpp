/*
 * Checks how CanvasScaler picks the scale factor and how Canvas lays its rect over the camera's
 * view. The scaler tests feed screen sizes straight to ScaleFactorFor; the others build a UiScene
 * and convert corners or points back to screen pixels, so that scaler, canvas and camera are
 * tested together. A frame or SyncToScreen brings the canvas up to date after the camera or scaler
 * changes. The last tests cover UiScreenCenter and the order in which active canvases are listed.
 */
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/sorting_layers.h"
#include "ui_test_scene.h"

namespace engine {
namespace {

using uitest::RT;
using uitest::UiScene;

// The points have been through float camera and canvas maths, so they are compared to a hundredth
// of a pixel, not exactly.
void ExpectScreen(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 0.01f);
  EXPECT_NEAR(a.y, b.y, 0.01f);
}

TEST(CanvasScaler, BlendsWidthAndHeightRatiosInLogSpace) {
  struct Case {
    Vector2 screen;
    float match;
    float factor;
  };
  // The factors follow from a 1080 x 2400 reference. For 2160 x 1200 the ratios are 2 and 0.5,
  // with base-2 logarithms 1 and -1. Match 0.5 blends them to 0, a factor of 1; match 0.25 gives
  // 0.5, a factor of 2^0.5. A plain average of the ratios would give 1.25 at match 0.5.
  const Case cases[] = {
      {{1080, 2400}, 1, 1},
      {{540, 1200}, 1, 0.5f},
      {{1080, 1920}, 1, 0.8f},
      {{1080, 1920}, 0, 1},
      {{2160, 2400}, 0.5f, std::sqrt(2.0f)},
      {{2160, 1200}, 0.5f, 1},
      {{2160, 1200}, 0.25f, std::exp2(0.5f)},
  };
  CanvasScaler s;
  for (const Case& c : cases) {
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ScaleFactorFor(c.screen), c.factor, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
}

TEST(CanvasScaler, ExpandKeepsTheWholeReferenceOnTheScreen) {
  struct Case {
    Vector2 screen;
    float factor;
  };
  // The smaller ratio wins, so neither side of the reference is cut off. For 400 x 1300 the ratios
  // are about 0.370 and 0.542, and the width decides.
  const Case cases[] = {
      {{1080, 2400}, 1},
      {{540, 1200}, 0.5f},
      {{400, 1300}, 400.0f / 1080},
      {{1000, 1000}, 1000.0f / 2400},
      {{2160, 2400}, 1},
  };
  CanvasScaler s;
  s.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  s.matchWidthOrHeight = 0.5f;  // not read in this mode
  for (const Case& c : cases)
    EXPECT_NEAR(s.ScaleFactorFor(c.screen), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y;
}

// A camera that fits a reference width on a narrow screen widens its view; the canvas still
// covers exactly the screen.
TEST(Canvas, FillsTheViewOfACameraFittedToTheWidth) {
  UiScene s(400, 1300);
  s.camera->fitWidthBelowAspect = 9.0f / 20;
  s.canvasObject->GetComponent<CanvasScaler>()->screenMatchMode =
      CanvasScaler::ScreenMatchMode::Expand;
  s.canvas->SyncToScreen();
  // The screen's aspect is about 0.308, below 0.45, so the half height grows from 5 to 7.3125.
  EXPECT_NEAR(s.camera->viewHalfHeight(), 5.0f * (9.0f / 20) / (400.0f / 1300), 1e-4f);
  // The view is as wide as 9:20 at size 5: 4.5 world units.
  EXPECT_NEAR(
      s.camera->ScreenToWorldPoint({400, 0, 0}).x - s.camera->ScreenToWorldPoint({0, 0, 0}).x, 4.5f,
      1e-4f);
  Rect r = RT(s.canvasObject)->rect();
  // The factor is 400 / 1080, so 400 pixels make 1080 canvas units.
  EXPECT_NEAR(r.width, 1080, 1e-2f);
  Vector3 c[4];
  RT(s.canvasObject)->GetWorldCorners(c);
  ExpectScreen(Vector2(s.camera->WorldToScreenPoint(c[0])), {0, 0});
  ExpectScreen(Vector2(s.camera->WorldToScreenPoint(c[2])), {400, 1300});
  // Wider than the fit aspect, the orthographic size rules as before.
  s.engine.SetScreenSize(1000, 1000);
  EXPECT_FLOAT_EQ(s.camera->viewHalfHeight(), 5.0f);
}

TEST(Canvas, CoversTheScreenInCanvasUnits) {
  UiScene s(1080, 1920);  // height-matched: 0.8 px per unit
  EXPECT_FLOAT_EQ(s.canvas->scaleFactor(), 0.8f);
  Rect r = RT(s.canvasObject)->rect();
  // 1080 / 0.8 = 1350 and 1920 / 0.8 = 2400.
  EXPECT_NEAR(r.width, 1350, 1e-3f);
  EXPECT_NEAR(r.height, 2400, 1e-3f);
  // The rect fills the camera's view exactly.
  Vector3 c[4];
  RT(s.canvasObject)->GetWorldCorners(c);
  ExpectScreen(Vector2(s.camera->WorldToScreenPoint(c[0])), {0, 0});
  ExpectScreen(Vector2(s.camera->WorldToScreenPoint(c[2])), {1080, 1920});
  EXPECT_NEAR(s.camera->WorldToScreenPoint(c[0]).z, 10, 1e-4f);
}

TEST(Canvas, UiKeepsItsScreenPlaceWhileTheCameraPansAndZooms) {
  UiScene s;  // 540 x 1200 screen
  auto centre = s.Box("centre", nullptr, {0, 0}, {100, 100});
  auto corner = s.Box("corner", nullptr, {0, 0}, {100, 60});
  RT(corner)->SetAnchors({1, 1}, {1, 1});
  RT(corner)->SetPivot({1, 1});
  // At half a pixel per unit, the offset of 40 and 20 units puts the pivot at pixel (20, 10).
  auto bottomLeft = s.Box("bottomLeft", nullptr, {40, 20}, {100, 60});
  RT(bottomLeft)->SetAnchors({0, 0}, {0, 0});
  RT(bottomLeft)->SetPivot({0, 0});

  auto screenOf = [&](const Ref<GameObject>& go, Vector2 local) {
    return Vector2(
        s.camera->WorldToScreenPoint(go->transform()->TransformPoint(Vector3(local, 0))));
  };
  auto check = [&] {
    ExpectScreen(screenOf(centre, {0, 0}), {270, 600});
    ExpectScreen(screenOf(corner, {0, 0}), {540, 1200});       // its pivot is the corner
    ExpectScreen(screenOf(corner, {-100, -60}), {490, 1170});  // 2 canvas units per pixel
    ExpectScreen(screenOf(bottomLeft, {0, 0}), {20, 10});
  };
  s.Frame();
  check();

  // Position and size change together, so the canvas must follow both for the same screen points
  // to come out.
  s.cameraObject->transform()->SetPosition({3.5f, -2, -10});
  s.camera->orthographicSize = 8;
  s.Frame();
  check();
  Vector2 at;
  ASSERT_TRUE(UiScreenCenter(*corner, at));
  // The box covers x from 490 to 540 and y from 1170 to 1200, so its centre is (515, 1185), not
  // its pivot.
  ExpectScreen(at, {515, 1185});

  s.camera->orthographicSize = 2.5f;  // read without a frame: UiScreenCenter syncs first
  ASSERT_TRUE(UiScreenCenter(*centre, at));
  ExpectScreen(at, {270, 600});
}

TEST(Canvas, ScreenCenterRefusesHiddenAndOffScreenObjects) {
  UiScene s;
  // 5000 units are 2500 pixels, far past the right edge of the 540 pixel screen.
  auto off = s.Box("off", nullptr, {5000, 0}, {10, 10});
  auto hidden = s.Box("hidden", nullptr, {0, 0}, {10, 10});
  hidden->SetActive(false);
  auto plain = GameObject::Create("plain");
  Vector2 at;
  EXPECT_FALSE(UiScreenCenter(*off, at));
  EXPECT_FALSE(UiScreenCenter(*hidden, at));
  EXPECT_FALSE(UiScreenCenter(*plain, at));
}

TEST(Canvas, CanvasesAreOrderedByLayerThenOrder) {
  UiScene s;
  SortingLayers::Register("UiTestTop");  // a new layer ranks above the ones before it
  auto makeCanvas = [&](const char* name, const char* layer, int order) {
    auto go = CreateUIObject(name, nullptr);
    auto c = go->AddComponent<Canvas>();
    c->SetSortingLayerName(layer);
    c->sortingOrder = order;
    return c.get();
  };
  // The lowest order, in the highest layer, must still come last: the order counts only within a
  // layer.
  Canvas* top = makeCanvas("top", "UiTestTop", -5);
  Canvas* high = makeCanvas("high", "Default", 3);
  Canvas* low = makeCanvas("low", "Default", -1);
  auto order = Canvas::ActiveCanvases();
  // The fourth canvas is the scene's own, which falls between the orders -1 and 3.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], low);
  EXPECT_EQ(order[1], s.canvas);
  EXPECT_EQ(order[2], high);
  EXPECT_EQ(order[3], top);
  high->SetEnabled(false);
  EXPECT_EQ(Canvas::ActiveCanvases().size(), 3u);
}

}  // namespace
}  // namespace engine
