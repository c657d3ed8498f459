/*
 * Checks how a RectTransform turns anchors, pivot, anchored position and sizeDelta into a local
 * position and a rect, and keeps them in step when the parent is resized, the object is moved,
 * reparented or copied. Size is the span of the anchors in the parent plus sizeDelta. The local
 * position is that of the pivot: the anchor point, taken at the pivot's share between the two
 * anchors, plus the anchored position. Most tests hang children under the same 400 x 300 root and
 * compare with numbers worked out from this rule.
 */
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace engine {
namespace {

RectTransform* RT(const Ref<GameObject>& go) {
  // Null for an object with a plain Transform, so use it only on objects made by CreateUIObject or
  // copied from them.
  return dynamic_cast<RectTransform*>(go->transform());
}

// Compares x and y only. Callers cut 3D positions down to Vector2, so z needs a check of its own
// where it matters.
void ExpectVec(Vector2 a, Vector2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
void ExpectRect(const Rect& r, const Rect& e) {
  EXPECT_NEAR(r.x, e.x, 1e-3f);
  EXPECT_NEAR(r.y, e.y, 1e-3f);
  EXPECT_NEAR(r.width, e.width, 1e-3f);
  EXPECT_NEAR(r.height, e.height, 1e-3f);
}

// A 400 x 300 root rect, pivot in the middle.
Ref<GameObject> Parent() {
  auto p = CreateUIObject("parent", nullptr);
  // A root has no parent rect to add to, so sizeDelta is its size. Its local space runs from
  // (-200, -150) to (200, 150), the corners that the expected values below start from.
  RT(p)->SetSizeDelta({400, 300});
  return p;
}

TEST(RectTransform, AnchorsPivotAndSizePlaceTheRect) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    // Where the pivot lands in the parent's space.
    Vector2 local;
    // Measured from the child's own pivot, so x is -pivot.x * width and y is -pivot.y * height.
    Rect rect;
  };
  // In "bottom-left corner" the anchor is at (-200, -150), and adding (5, 5) gives (-195, -145).
  // In "stretch with margins" the size is 400 - 20 by 300 - 40, and the central pivot puts the
  // rect's corner at (-190, -130). In "bottom strip" the anchors span the full width but no
  // height, so the width is 400 + 0 and the height is sizeDelta's 80.
  const Case cases[] = {
      {"centre",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {10, 20},
       {100, 50},
       {10, 20},
       {-50, -25, 100, 50}},
      {"bottom-left corner",
       {0, 0},
       {0, 0},
       {0, 0},
       {5, 5},
       {100, 50},
       {-195, -145},
       {0, 0, 100, 50}},
      {"top-right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {0, 0},
       {100, 50},
       {200, 150},
       {-100, -50, 100, 50}},
      {"stretch with margins",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-20, -40},
       {0, 0},
       {-190, -130, 380, 260}},
      {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 80}, {0, -140}, {-200, 0, 400, 80}},
      {"stretch, pivot top-left",
       {0, 0},
       {1, 1},
       {0, 1},
       {0, 0},
       {0, 0},
       {-200, 150},
       {0, -300, 400, 300}},
      {"left column", {0, 0}, {0, 1}, {0, .5f}, {30, 0}, {120, 0}, {-170, 0}, {0, -150, 120, 300}},
  };
  Engine e;
  auto parent = Parent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto child = CreateUIObject("child", parent->transform());
    RT(child)->Place(c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
    ExpectVec(Vector2(child->transform()->localPosition()), c.local);
    ExpectRect(RT(child)->rect(), c.rect);
    ExpectVec(RT(child)->anchoredPosition(), c.anchored);
    // Setting the fields one by one lands in the same place.
    auto one = CreateUIObject("one", parent->transform());
    RT(one)->SetAnchorMin(c.anchorMin);
    RT(one)->SetAnchorMax(c.anchorMax);
    RT(one)->SetPivot(c.pivot);
    RT(one)->SetAnchoredPosition(c.anchored);
    // Set after the position on purpose of the check below: a new size grows the rect around the
    // pivot and must leave the local position alone.
    RT(one)->SetSizeDelta(c.sizeDelta);
    ExpectVec(Vector2(one->transform()->localPosition()), c.local);
  }
}

TEST(RectTransform, ChildrenFollowWhenTheParentRectChanges) {
  Engine e;
  auto parent = Parent();
  auto fill = CreateUIObject("fill", parent->transform());
  RT(fill)->Place({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});
  auto corner = CreateUIObject("corner", parent->transform());
  RT(corner)->Place({1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50});
  auto inner = CreateUIObject("inner", fill->transform());  // at fill's bottom-left corner
  RT(inner)->Place({0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  auto mesh = GameObject::Create("mesh");  // a 3D piece under the UI
  mesh->transform()->SetParent(parent->transform(), false);
  mesh->transform()->SetLocalPosition({7, 8, -1});

  // The fill becomes 800 - 20 by 600 - 20. The corner's anchor moves to (400, 300), less 5 on each
  // axis. The inner object hangs under the fill, so the change has to pass down two levels to
  // reach it.
  RT(parent)->SetSizeDelta({800, 600});
  ExpectRect(RT(fill)->rect(), {-390, -290, 780, 580});
  ExpectVec(Vector2(corner->transform()->localPosition()), {395, 295});
  ExpectVec(RT(corner)->anchoredPosition(), {-5, -5});
  ExpectVec(Vector2(inner->transform()->localPosition()), {-390, -290});
  // A plain Transform has no anchors, so a resize of the parent leaves it where it was.
  EXPECT_EQ(mesh->transform()->localPosition(), Vector3(7, 8, -1));

  // A new pivot moves the parent's rect about its origin, and the children with it.
  RT(parent)->SetPivot({0, 0});
  // The size is unchanged, but local coordinates now start at the bottom-left corner: the
  // top-right anchor is at (800, 600) and the centre at (400, 300).
  ExpectRect(RT(parent)->rect(), {0, 0, 800, 600});
  ExpectVec(Vector2(corner->transform()->localPosition()), {795, 595});
  ExpectVec(Vector2(fill->transform()->localPosition()), {400, 300});
  // The fill's margin is 10 on each side, half of the 20 taken off its size. Going through world
  // space and back checks the whole chain of parents.
  ExpectVec(Vector2(parent->transform()->InverseTransformPoint(inner->transform()->position())),
            {10, 10});
}

TEST(RectTransform, LocalPositionAndAnchoredPositionStayOneState) {
  Engine e;
  auto parent = Parent();
  auto child = CreateUIObject("child", parent->transform());
  RT(child)->Place({1, 0}, {1, 0}, {.5f, .5f}, {0, 0}, {40, 40});  // bottom-right anchor
  child->transform()->SetLocalPosition({150, -100, 3});
  // The anchor is at (200, -150) in the parent, so (150, -100) is 50 to its left and 50 above it.
  ExpectVec(RT(child)->anchoredPosition(), {-50, 50});
  RT(child)->SetAnchoredPosition({-10, 10});
  EXPECT_EQ(child->transform()->localPosition(), Vector3(190, -140, 3));  // z left alone
}

TEST(RectTransform, ReparentingKeepsAnchoredOrWorldPosition) {
  Engine e;
  auto a = Parent();
  auto b = CreateUIObject("b", nullptr);
  RT(b)->SetSizeDelta({100, 100});
  b->transform()->SetPosition({1000, 0, 0});
  auto child = CreateUIObject("child", a->transform());
  RT(child)->Place({0, 0}, {0, 0}, {.5f, .5f}, {20, 30}, {10, 10});

  child->transform()->SetParent(b->transform(), false);
  // Without keeping the world position, the anchored position is what survives. The new parent's
  // bottom-left corner is (-50, -50), and adding (20, 30) gives the local position below.
  ExpectVec(RT(child)->anchoredPosition(), {20, 30});
  ExpectVec(Vector2(child->transform()->localPosition()), {-30, -20});

  // Read before the move, since reparenting rewrites the local position.
  Vector3 world = child->transform()->position();
  child->transform()->SetParent(a->transform(), true);
  ExpectVec(Vector2(child->transform()->position()), Vector2(world));
  // The first parent stands at the origin unscaled, so its bottom-left corner is at (-200, -150)
  // in the world as well.
  ExpectVec(RT(child)->anchoredPosition(), Vector2(world) - Vector2(-200, -150));
}

TEST(RectTransform, SizeWithCurrentAnchorsAndWorldCorners) {
  Engine e;
  auto parent = Parent();
  parent->transform()->SetPosition({10, 20, 5});
  parent->transform()->SetLocalScale({2, 2, 1});
  auto child = CreateUIObject("child", parent->transform());
  RT(child)->Place({0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 50});
  RT(child)->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  // The horizontal anchors span all 400 units of the parent, so a width of 100 needs a sizeDelta
  // of 100 - 400.
  EXPECT_FLOAT_EQ(RT(child)->sizeDelta().x, -300);
  EXPECT_FLOAT_EQ(RT(child)->rect().width, 100);
  RT(child)->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 60);
  // Both vertical anchors are at 0, so here the height is sizeDelta itself.
  EXPECT_FLOAT_EQ(RT(child)->rect().height, 60);

  Vector3 c[4];
  RT(child)->GetWorldCorners(c);
  // Bottom-left of the parent is (-200, -150) locally: (10 - 400, 20 - 300) in the world.
  EXPECT_EQ(c[0], Vector3(-390, -280, 5));
  // Corners go clockwise from the bottom-left. The parent's scale of 2 doubles the 100 x 60 rect
  // to 200 x 120 in the world, while rect() above stays in unscaled local units.
  EXPECT_EQ(c[1], Vector3(-390, -160, 5));
  EXPECT_EQ(c[2], Vector3(-190, -160, 5));
  EXPECT_EQ(c[3], Vector3(-190, -280, 5));
}

TEST(RectTransform, InstantiateKeepsTheRectTransform) {
  Engine e;
  auto parent = Parent();
  auto child = CreateUIObject("child", parent->transform());
  RT(child)->Place({0, 1}, {1, 1}, {.5f, 1}, {0, -12}, {-8, 64});
  auto copy = Instantiate(parent);
  auto* copyChild = dynamic_cast<RectTransform*>(copy->transform()->Find("child"));
  // Checks the type as well: a copy that came back with a plain Transform would give null here and
  // in the cast above.
  ASSERT_NE(dynamic_cast<RectTransform*>(copy->transform()), nullptr);
  ASSERT_NE(copyChild, nullptr);
  EXPECT_EQ(copyChild->anchorMin(), Vector2(0, 1));
  EXPECT_EQ(copyChild->sizeDelta(), Vector2(-8, 64));
  ExpectRect(copyChild->rect(), RT(child)->rect());
  EXPECT_EQ(copyChild->localPosition(), child->transform()->localPosition());
  // The copy lays out on its own from now on.
  RT(copy)->SetSizeDelta({200, 100});
  // The stretched width is the new 200 - 8, while the source still follows its own parent at 400 -
  // 8.
  EXPECT_FLOAT_EQ(copyChild->rect().width, 192);
  EXPECT_FLOAT_EQ(RT(child)->rect().width, 392);
}

// A row template laid out in a list, copied and put in another list of the same width: its
// parts sit in the copy as they sit in the template, though the copy starts without a parent.
TEST(RectTransform, ACopyOfALaidOutNodeKeepsItsChildrensPlaces) {
  Engine e;
  auto list = CreateUIObject("list", nullptr);
  RT(list)->SetSizeDelta({1080, 1900});
  auto row = CreateUIObject("row", list->transform());
  RT(row)->Place({0, 1}, {1, 1}, {.5f, 1}, {0, -40}, {0, 500});
  auto left = CreateUIObject("left", row->transform());
  RT(left)->SetAnchors({0, 0}, {0.5f, 1});
  // Offsets are measured from the matching anchor corners: the left half of the row is 540 wide,
  // so this part is 540 - 36 - 14 = 490 wide and 500 - 28 = 472 tall.
  RT(left)->SetOffsetMin({36, 14});
  RT(left)->SetOffsetMax({-14, -14});
  auto other = CreateUIObject("other", nullptr);
  RT(other)->SetSizeDelta({1080, 600});
  auto copy = Instantiate(row);
  // Keeps the anchored values, and the equal width of 1080 stretches the row as before. The
  // different list height does not matter: both vertical anchors are at the top and the row's
  // height of 500 comes from sizeDelta.
  copy->transform()->SetParent(other->transform(), false);
  auto* copyLeft = dynamic_cast<RectTransform*>(copy->transform()->Find("left"));
  ASSERT_NE(copyLeft, nullptr);
  EXPECT_EQ(RT(copy)->anchoredPosition(), Vector2(0, -40));
  // The offsets must survive the time the copy spends without a parent rect to stretch over, or
  // the part would come out with a wrong size and place.
  EXPECT_EQ(copyLeft->offsetMin(), Vector2(36, 14));
  EXPECT_EQ(copyLeft->offsetMax(), Vector2(-14, -14));
  EXPECT_EQ(copyLeft->localPosition(), left->transform()->localPosition());
}

}  // namespace
}  // namespace engine
