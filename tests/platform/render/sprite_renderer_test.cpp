#include "platform/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace engine {
namespace {

TEST(SpriteRenderer, QuadIsSpriteSizeOverPixelsPerUnitAroundThePivot) {
  Engine e;
  auto sr = GameObject::Create("s")->AddComponent<SpriteRenderer>();
  EXPECT_EQ(sr->quad(), nullptr);
  auto tex = Texture::Solid(200, 100, 0xffffffffu);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = tex;
  sprite->x = 50;
  sprite->y = 0;
  sprite->width = 100;
  sprite->height = 50;
  sprite->pivotX = 0.0f;
  sprite->pivotY = 1.0f;
  sprite->pixelsPerUnit = 50;
  sr->sprite = sprite;
  MeshPtr q = sr->quad();
  ASSERT_TRUE(q);
  ASSERT_EQ(q->vertices.size(), 4u);
  // 2 x 1 units hanging right and down from the pivot at the top-left corner.
  EXPECT_EQ(q->vertices[0], glm::vec3(0, -1, 0));
  EXPECT_EQ(q->vertices[2], glm::vec3(2, 0, 0));
  // The sprite's rectangle of the texture (origin at its bottom-left).
  EXPECT_EQ(q->uv[0], glm::vec2(0.25f, 0.0f));
  EXPECT_EQ(q->uv[2], glm::vec2(0.75f, 0.5f));
  EXPECT_EQ(sr->quad(), q);  // unchanged settings reuse the quad

  sr->flipX = true;
  MeshPtr flipped = sr->quad();
  EXPECT_NE(flipped, q);
  EXPECT_EQ(flipped->uv[0], glm::vec2(0.75f, 0.0f));
  EXPECT_EQ(flipped->vertices[0], q->vertices[0]);

  sprite->pixelsPerUnit = 100;  // editing the sprite itself is seen too
  EXPECT_EQ(sr->quad()->vertices[2], glm::vec3(1, 0, 0));
}

}  // namespace
}  // namespace engine
