/*
 * Checks which part of the world a box collider covers once the position, turn and scale of its
 * object and parent are applied to its size and offset. Both tests install physics in an engine,
 * place the objects, run a 0.02 s frame and then read the bounds and probe points. The order
 * matters: a moved or rescaled transform stays unseen by the collider until a fixed step has run.
 */
#include "platform/physics/box_collider_2d.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/physics_2d.h"

namespace engine {
namespace {

// Where the box lands in the world for a given transform: its bounds, and points that must lie
// inside or outside (the bounds alone cannot tell a turned box from a larger one).
TEST(BoxCollider2D, ScaledTurnedAndMirroredObjectsCoverTheirWorldArea) {
  struct Case {
    const char* what;
    Vector3 position, euler, scale;
    Vector2 size, offset;
    // Expected world bounds. In "scaled offset" a box of size 1 with offset 1 under scale 2 has
    // its centre at x = 2 and reaches 1 to each side, so x runs from 1 to 3.
    Vector2 min, max;
    // The eighth turn shows the need for points: (0.45, 0.45) lies within its bounds of 0.7071,
    // yet it is 0.636 from the centre in a direction where the box ends at 0.5.
    std::vector<Vector2> inside, outside;
  } cases[] = {
      {"plain",
       {1, 2, 0},
       {0, 0, 0},
       {1, 1, 1},
       {1, 1},
       {0, 0},
       {0.5f, 1.5f},
       {1.5f, 2.5f},
       {{1, 2}},
       {{1.6f, 2}}},
      {"scaled",
       {0, 0, 0},
       {0, 0, 0},
       {2, 3, 1},
       {1, 1},
       {0, 0},
       {-1, -1.5f},
       {1, 1.5f},
       {{0.9f, 1.4f}},
       {{1.1f, 0}}},
      {"scaled offset",
       {0, 0, 0},
       {0, 0, 0},
       {2, 2, 1},
       {1, 1},
       {1, 0},
       {1, -1},
       {3, 1},
       {{2.9f, 0}},
       {{0.9f, 0}}},
      {"quarter turn",
       {0, 0, 0},
       {0, 0, 90},
       {1, 1, 1},
       {2, 1},
       {0, 0},
       {-0.5f, -1},
       {0.5f, 1},
       {{0, 0.9f}},
       {{0.9f, 0}}},
      {"turned offset",
       {0, 0, 0},
       {0, 0, 90},
       {1, 1, 1},
       {1, 1},
       {2, 0},
       {-0.5f, 1.5f},
       {0.5f, 2.5f},
       {{0, 2}},
       {{2, 0}}},
      {"eighth turn",
       {0, 0, 0},
       {0, 0, 45},
       {1, 1, 1},
       {1, 1},
       {0, 0},
       {-0.7071f, -0.7071f},
       {0.7071f, 0.7071f},
       {{0, 0.7f}, {0.7f, 0}},
       {{0.45f, 0.45f}}},
      // Half a turn about y mirrors x: the offset lands on the other side, the area stays.
      {"half turn about y",
       {0, 0, 0},
       {0, 180, 0},
       {1, 1, 1},
       {2, 1},
       {1, 0},
       {-2, -0.5f},
       {0, 0.5f},
       {{-1.9f, 0.4f}},
       {{0.1f, 0}}},
      {"half turn about y, turned",
       {0, 0, 0},
       {0, 180, 90},
       {1, 1, 1},
       {2, 1},
       {0, 0},
       {-0.5f, -1},
       {0.5f, 1},
       {{0.4f, 0.9f}},
       {{0.9f, 0}}},
      {"negative scale",
       {0, 0, 0},
       {0, 0, 0},
       {-2, 1, 1},
       {1, 1},
       {1, 0},
       {-3, -0.5f},
       {-1, 0.5f},
       {{-2.9f, 0}},
       {{1.5f, 0}}},
      {"negative scale, eighth turn",
       {0, 0, 0},
       {0, 0, 45},
       {-1, 1, 1},
       {1, 1},
       {0, 0},
       {-0.7071f, -0.7071f},
       {0.7071f, 0.7071f},
       {{0, 0.7f}},
       {{0.45f, 0.45f}}},
  };
  Engine engine;
  Physics2D::Install(engine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto go = GameObject::Create(c.what);
    go->transform()->SetPosition(c.position);
    go->transform()->SetLocalEulerAngles(c.euler);
    go->transform()->SetLocalScale(c.scale);
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = c.size;
    box->offset = c.offset;
    engine.Frame(0.02, 0.02);
    Bounds2D b = box->bounds();
    EXPECT_NEAR(b.min.x, c.min.x, 1e-3f);
    EXPECT_NEAR(b.min.y, c.min.y, 1e-3f);
    EXPECT_NEAR(b.max.x, c.max.x, 1e-3f);
    EXPECT_NEAR(b.max.y, c.max.y, 1e-3f);
    for (Vector2 p : c.inside) EXPECT_TRUE(box->OverlapPoint(p)) << p.x << "," << p.y;
    for (Vector2 p : c.outside) EXPECT_FALSE(box->OverlapPoint(p)) << p.x << "," << p.y;
    // Destruction takes effect at the end of a frame, so a short one removes this object before
    // the next case places its own.
    Destroy(go);
    engine.Frame(0.001, 0.001);
  }
}

TEST(BoxCollider2D, FollowsTheParentsScaleAndTurn) {
  Engine engine;
  Physics2D::Install(engine);
  auto board = GameObject::Create("board");
  board->transform()->SetLocalScale({0.5f, 0.5f, 1});
  board->transform()->SetLocalEulerAngles({0, 0, 90});
  auto piece = GameObject::Create("piece");
  // With false the piece keeps its local scale of 1 and so takes on the board's half scale; had it
  // kept its world size, the box would measure 2 x 4 and not 1 x 2.
  piece->transform()->SetParent(board->transform(), false);
  // The board halves the distance 4 to 2, and its quarter turn carries (2, 0) to (0, 2).
  piece->transform()->SetLocalPosition({4, 0, 0});
  auto box = piece->AddComponent<BoxCollider2D>();
  box->size = {4, 2};
  engine.Frame(0.02, 0.02);
  // Centre (0, 2); 2 x 1 in world units, turned upright.
  Bounds2D b = box->bounds();
  EXPECT_NEAR(b.center().x, 0, 1e-4f);
  EXPECT_NEAR(b.center().y, 2, 1e-4f);
  EXPECT_NEAR(b.size().x, 1, 1e-4f);
  EXPECT_NEAR(b.size().y, 2, 1e-4f);

  // A zero scale leaves no area, and no part in anything, until it grows back.
  board->transform()->SetLocalScale({0, 0.5f, 1});
  engine.Frame(0.02, 0.02);
  // One zero axis is enough: merely flattened, the box would still be 1 wide, but it has to count
  // as empty in both directions.
  EXPECT_EQ(box->bounds().size(), Vector2(0, 0));
  EXPECT_FALSE(Physics2D::OverlapPoint({0, 2}, Physics2D::kAllLayers));
  board->transform()->SetLocalScale({0.5f, 0.5f, 1});
  engine.Frame(0.02, 0.02);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 2}, Physics2D::kAllLayers), Ref<Collider2D>(box));
}

}  // namespace
}  // namespace engine
