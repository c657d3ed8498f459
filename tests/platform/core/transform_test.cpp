/*
 * Checks Transform's arithmetic and its place in a hierarchy: reparenting, turning, moving, world
 * values after a parent's change, and sibling order. Positions and scales are compared within a
 * tolerance, while angles are compared exactly, so a change to the rotation maths must keep
 * quarter and half turns free of rounding noise. Setters act at once, so no Frame is run, but an
 * Engine must exist while objects are created.
 */
#include "platform/core/transform.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace engine {
namespace {

// Compares each axis on its own, so a failure names the one that is off. The tolerance absorbs
// float rounding from matrix products.
void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, SetParentKeepsWorldPlacement) {
  Engine e;
  auto parent = GameObject::Create("parent");
  parent->transform()->SetLocalPosition({3, -2, 1});
  parent->transform()->SetLocalEulerAngles({0, 180, 0});
  parent->transform()->SetLocalScale({2, 2, 1});
  auto child = GameObject::Create("child");
  child->transform()->SetPosition({1, 1, 0});
  child->transform()->SetLocalEulerAngles({0, 180, 90});

  // The local position has to become (1, 1.5, 1): scaled by (2, 2, 1) it is (2, 3, 1), the half
  // turn about y makes that (-2, 3, -1), and adding the parent's (3, -2, 1) gives (1, 1, 0) again.
  child->transform()->SetParent(parent->transform(), true);
  ExpectVec(child->transform()->position(), {1, 1, 0});
  // (0,180,0) parent under a (0,180,90) child leaves a pure z turn, read exactly.
  EXPECT_EQ(child->transform()->localEulerAngles(), Vector3(0, 0, 90));
  ExpectVec(child->transform()->lossyScale(), {1, 1, 1});

  child->transform()->SetParent(nullptr, true);
  ExpectVec(child->transform()->position(), {1, 1, 0});
  EXPECT_EQ(child->transform()->localEulerAngles(), Vector3(0, 180, 90));

  // Without keeping the world placement the local values stay.
  child->transform()->SetLocalPosition({1, 0, 0});
  // In x the child ends at 3 - 2 * 1 = 1; its y and z are the parent's own, since the local offset
  // has none.
  child->transform()->SetParent(parent->transform(), false);
  EXPECT_EQ(child->transform()->localPosition(), Vector3(1, 0, 0));
  ExpectVec(child->transform()->position(), {1, -2, 1});  // x flipped by the y turn, scaled by 2
}

TEST(Transform, FourQuarterTurnsReadExactlyAgain) {
  Engine e;
  auto go = GameObject::Create("piece");
  Transform* t = go->transform();
  t->SetLocalEulerAngles({0, 180, 0});
  // The last entry is 0, not 360: the fourth turn has to wrap.
  const float expected[] = {90, 180, 270, 0};
  for (float z : expected) {
    t->Rotate({0, 0, 90}, Space::Self);
    // One rotation can be written as several angle triples, so exact equality also pins which
    // triple is read back: y stays 180 and x stays 0 throughout.
    EXPECT_EQ(t->localEulerAngles(), Vector3(0, 180, z));
    EXPECT_EQ(t->eulerAngles(), Vector3(0, 180, z));
  }
  // Negative turns wrap into [0, 360) as well.
  t->Rotate({0, 0, -90});
  EXPECT_EQ(t->localEulerAngles(), Vector3(0, 180, 270));
}

TEST(Transform, TranslateSelfMovesAlongTurnedAxesWithoutScale) {
  Engine e;
  auto go = GameObject::Create("n");
  Transform* t = go->transform();
  // A large scale makes a mistake obvious: if Translate applied it, a step of 1 would come out as
  // 50.
  t->SetLocalScale({50, 50, 1});
  t->SetLocalEulerAngles({0, 0, 90});
  // After a quarter turn about z the object's own x axis points along world y, so the step lands
  // on (0, 1, 0). After the half turn about y below, it points along -x.
  t->Translate({1, 0, 0}, Space::Self);
  ExpectVec(t->position(), {0, 1, 0});
  t->SetLocalEulerAngles({0, 180, 0});
  t->Translate({1, 0, 0}, Space::Self);
  ExpectVec(t->position(), {-1, 1, 0});
  t->Translate({0, 2, 0}, Space::World);
  ExpectVec(t->position(), {-1, 3, 0});
}

TEST(Transform, WorldMatrixFollowsParentChanges) {
  Engine e;
  auto a = GameObject::Create("a");
  auto b = GameObject::Create("b");
  b->transform()->SetParent(a->transform(), false);
  b->transform()->SetLocalPosition({1, 0, 0});
  uint64_t stamp = b->transform()->changeStamp();
  // Reading the position before the parent moves matters: a world value kept from this read and
  // not refreshed would still give (1, 0, 0) below.
  ExpectVec(b->transform()->position(), {1, 0, 0});
  a->transform()->SetLocalPosition({0, 5, 0});
  EXPECT_NE(b->transform()->changeStamp(), stamp);
  ExpectVec(b->transform()->position(), {1, 5, 0});
  ExpectVec(a->transform()->InverseTransformPoint({1, 5, 0}), {1, 0, 0});
}

TEST(Transform, SiblingOrderAndFind) {
  Engine e;
  auto root = GameObject::Create("root");
  // Holds the children in creation order a, b, c, whatever their sibling order becomes.
  std::vector<Ref<GameObject>> kids;
  for (const char* n : {"a", "b", "c"}) {
    kids.push_back(GameObject::Create(n));
    kids.back()->transform()->SetParent(root->transform());
  }
  // The order is now c, a, b, which puts a at index 1. Moving c last restores a, b, c.
  kids[2]->transform()->SetSiblingIndex(0);
  EXPECT_EQ(root->transform()->GetChild(0), kids[2]->transform());
  EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 1);
  kids[2]->transform()->SetAsLastSibling();
  EXPECT_EQ(kids[2]->transform()->GetSiblingIndex(), 2);
  EXPECT_EQ(root->transform()->Find("b"), kids[1]->transform());
  EXPECT_EQ(root->transform()->Find("zzz"), nullptr);
  // A node can't become its own descendant.
  root->transform()->SetParent(kids[0]->transform());
  // The refused call leaves the root without a parent instead of building a loop.
  EXPECT_EQ(root->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace engine
