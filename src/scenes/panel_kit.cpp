/*
 * Small builders that put together the nodes, images and labels shared by the panels. Stretch
 * supplies the placement for whatever fills its parent, and AddImage sets up the pictures for
 * RoundCorners and Spinner. Modal makes the backdrop and card, and Title and Close then add to a
 * card.
 */
#include "scenes/panel_kit.h"

#include "menu/loading_progress.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/menu_art.h"
#include "scenes/palette.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector4;
using ui_kit::At;

namespace panel_kit {

// Turns two corner offsets into a centre shift and a size relative to the parent. Offsets {20, 10}
// and {-20, -30} give position {0, -10} and size {-40, -40}.
ui_kit::Place Stretch(Vector2 offsetMin, Vector2 offsetMax) {
  return {{0, 0}, {1, 1}, {0.5f, 0.5f}, (offsetMin + offsetMax) * 0.5f, offsetMax - offsetMin};
}

// The cast is unchecked, so pass only nodes whose transform is a RectTransform.
engine::RectTransform* RT(const Ref<GameObject>& go) {
  return static_cast<engine::RectTransform*>(go->transform());
}

Ref<engine::Image> AddImage(const Ref<GameObject>& go, engine::SpritePtr sprite, Vector4 color,
                            bool raycast) {
  auto image = go->AddComponent<engine::Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  image->raycastTarget = raycast;
  // A sprite with a left border is nine-sliced, so a corner mask keeps its radius at any size. A
  // null sprite is accepted and leaves the type alone.
  if (image->sprite && image->sprite->borderL > 0) image->type = engine::Image::Type::Sliced;
  return image;
}

// The mask is a child of the picture, so it is drawn over it and follows its size. `behind` has to
// match the colour around the picture, or the corners show.
void RoundCorners(Transform* picture, int radius, Vector4 behind) {
  auto corners = ui_kit::Node("Corners", picture, Stretch());
  AddImage(corners, menu_art::CornerMask(radius), behind);
}

Ref<GameObject> Spinner(const std::string& name, Transform* parent, Vector2 position, float side,
                        const std::string& icon) {
  auto go = ui_kit::Node(name, parent, At({0.5f, 0.5f}, position, {side, side}));
  AddImage(go, ui_kit::LoadIcon(icon));
  go->AddComponent<LoadingProgress>();
  return go;
}

Ref<GameObject> Modal(const std::string& name, Transform* canvas, Vector2 cardSize,
                      Ref<GameObject>& card) {
  auto panel = ui_kit::Node(name, canvas, Stretch());
  // Added directly and not through AddImage, whose default would turn raycasts off and let touches
  // pass the backdrop.
  panel->AddComponent<engine::Image>()->color = palette::kDim;
  // The card goes out through the reference parameter, while the returned panel is the node to
  // show and hide.
  card = ui_kit::Panel(name + "Card", panel->transform(), At({0.5f, 0.5f}, {0, 0}, cardSize),
                       palette::kCard);
  panel->SetActive(false);
  return panel;
}

Ref<engine::Text> Title(const std::string& name, Transform* card, const std::string& text,
                        float y) {
  return ui_kit::Label(name, card, At({0.5f, 1}, {0, y}, {760, 110}), text, 64, true);
}

Ref<GameObject> Close(const std::string& name, Transform* card, std::function<void()> f) {
  auto go =
      ui_kit::IconButton(name, card, {1, 1}, {-100, -100}, ui_kit::LoadIcon("close"), std::move(f));
  // Replaces the size IconButton gave it, so this has to come after the button is made.
  RT(go)->SetSizeDelta({130, 130});
  return go;
}

}  // namespace panel_kit
