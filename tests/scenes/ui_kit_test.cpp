/*
 * Checks the menu's building blocks on a live canvas: a text button, an icon button and a
 * stretched panel. The button tests build the widget, run a frame, and then tap in screen pixels
 * while a captured counter records the clicks. The panel test needs no frame, as it reads the
 * sprite's own pixels and borders.
 */
#include "scenes/ui_kit.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_test_scene.h"

using engine::GameObject;
using engine::Vector2;
using engine::uitest::RT;
using engine::uitest::UiScene;

namespace {

TEST(UiKit, AButtonIsFoundByNameWearsItsLookAndTakesATap) {
  UiScene scene;
  int clicks = 0;
  ui_kit::Button("StartButton", scene.root(), ui_kit::At({0.5f, 0.5f}, {0, 0}, {460, 180}),
                 "6 x 6  turned", 54, ui_kit::kButtonOn, [&clicks] { ++clicks; });
  scene.Frame();

  auto button = GameObject::Find("StartButton");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetComponent<engine::Image>()->color, palette::kAccent);
  auto label = button->transform()->Find("Label");
  ASSERT_NE(label, nullptr);
  auto text = label->gameObject()->GetComponent<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "6 x 6  turned");
  EXPECT_EQ(text->color, palette::kTextOnAccent);

  // 460 x 180 canvas units are 230 x 90 pixels round the screen centre (270, 600).
  scene.Tap(scene.Center(button));
  EXPECT_EQ(clicks, 1);
  // Half the button is 115 x 45 pixels, so 120 to the side and 50 up each miss its edge by 5.
  scene.Tap({270 + 120, 600});
  scene.Tap({270, 600 + 50});
  EXPECT_EQ(clicks, 1) << "a tap beside the button";
}

TEST(UiKit, AnIconButtonKeepsItsParentAndTakesATap) {
  UiScene scene;
  // The dock covers the full width and the lowest 0.3 of the canvas, 720 of 2400 units, so a
  // button 555 units up still lies inside it.
  auto dock = ui_kit::Node("Dock", scene.root(), {{0, 0}, {1, 0.3f}, {0.5f, 0}, {0, 0}, {0, 0}});
  int clicks = 0;
  auto home = ui_kit::IconButton("HomeButton", dock->transform(), {0, 0}, {310, 555}, nullptr,
                                 [&clicks] { ++clicks; });
  scene.Frame();

  EXPECT_EQ(home->transform()->parent(), dock->transform());
  EXPECT_EQ(RT(home)->rect().size(), Vector2(ui_kit::kIconButtonSize));
  // Its centre: 310 units from the left, 555 up from the bottom, half a pixel a unit (screen y
  // runs up).
  const Vector2 centre = scene.Center(home);
  EXPECT_NEAR(centre.x, 155, 0.5f);
  EXPECT_NEAR(centre.y, 277.5f, 0.5f);
  scene.Tap(centre);
  EXPECT_EQ(clicks, 1);
}

TEST(UiKit, APanelsCornersStayRoundWhenItIsStretched) {
  UiScene scene;
  auto panel = ui_kit::Panel("Wide", scene.root(), ui_kit::At({0.5f, 0.5f}, {0, 0}, {1000, 300}));
  auto image = panel->GetComponent<engine::Image>();
  // Each pointer is checked before the next is followed, as the lines below dereference them all.
  ASSERT_TRUE(image && image->sprite && image->sprite->texture);
  EXPECT_EQ(image->type, engine::Image::Type::Sliced);
  EXPECT_EQ(image->color, palette::kSurface);

  // Slicing stretches only the middle: every pixel the curve touches must lie in the borders.
  const auto& sprite = *image->sprite;
  const auto& tex = *sprite.texture;
  int curved = 0;
  for (int y = 0; y < tex.height; ++y)
    for (int x = 0; x < tex.width; ++x) {
      // Four bytes a pixel with alpha last; a fully opaque pixel is no part of the curve's soft
      // edge and may stretch.
      if (tex.pixels[(y * tex.width + x) * 4 + 3] == 255) continue;
      ++curved;
      // Row 0 is the bottom row, so low y is held against borderB and high y against borderT. With
      // a left border of 10, columns 0 to 9 count as inside it.
      const bool inBorder = x < sprite.borderL || x >= tex.width - sprite.borderR ||
                            y < sprite.borderB || y >= tex.height - sprite.borderT;
      EXPECT_TRUE(inBorder) << "a soft pixel at " << x << ", " << y << " would stretch";
    }
  // With no soft pixel at all the loop would pass having checked nothing.
  EXPECT_GT(curved, 0) << "the corners are square";
  EXPECT_EQ(tex.pixels[3], 0) << "the very corner is see-through";
}

}  // namespace
