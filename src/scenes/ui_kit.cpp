/*
 * Builds named UI nodes and dresses them with labels, rounded panels, buttons and icons. Node
 * creates and places an object, the Add functions put a graphic on an existing one, and the rest
 * combine the two. Panels and labelled buttons share one rounded texture coloured through their
 * image, while icon buttons show a picture of their own.
 */
#include "scenes/ui_kit.h"

#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/ui/rect_transform.h"
#include "scenes/board_art.h"

namespace ui_kit {

using engine::GameObject;
using engine::Ref;

Ref<GameObject> Node(const std::string& name, engine::Transform* parent, const Place& place) {
  auto go = engine::CreateUIObject(name, parent);
  // The cast is unchecked: it relies on CreateUIObject giving the object a RectTransform as its
  // transform.
  auto* rt = static_cast<engine::RectTransform*>(go->transform());
  rt->Place(place.anchorMin, place.anchorMax, place.pivot, place.position, place.size);
  return go;
}

Ref<engine::Text> AddLabel(GameObject& go, const std::string& text, float fontSize, bool bold) {
  auto label = go.AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->bold = bold;
  label->alignment = engine::Text::Alignment::MiddleCenter;
  label->color = palette::kText;
  return label;
}

Ref<engine::Text> Label(const std::string& name, engine::Transform* parent, const Place& place,
                        const std::string& text, float fontSize, bool bold) {
  return AddLabel(*Node(name, parent, place), text, fontSize, bold);
}

// The texture is drawn on the first call and kept for the later ones, so panels do not each pay
// for their own.
engine::SpritePtr RoundedSprite() {
  // 96 pixels with a 32-pixel radius; the 34-pixel border keeps the whole curve in the corners.
  static engine::TexturePtr tex = board_art::RoundedRect(96, 32);
  auto sprite = engine::Sprite::FromTexture(tex);
  // Fixing 34 pixels on each side leaves 96 - 2 * 34 = 28 in the middle to stretch; the 32-pixel
  // curve ends 2 pixels inside the border.
  sprite->borderL = sprite->borderR = sprite->borderT = sprite->borderB = 34;
  return sprite;
}

Ref<engine::Image> AddPanel(GameObject& go, Vector4 color) {
  auto image = go.AddComponent<engine::Image>();
  image->sprite = RoundedSprite();
  image->type = engine::Image::Type::Sliced;
  image->color = color;
  return image;
}

Ref<GameObject> Panel(const std::string& name, engine::Transform* parent, const Place& place,
                      Vector4 color) {
  auto go = Node(name, parent, place);
  AddPanel(*go, color);
  return go;
}

// The label's size comes from place.size: a 300 x 100 button gets a 280 x 80 label.
Ref<GameObject> Button(const std::string& name, engine::Transform* parent, const Place& place,
                       const std::string& text, float fontSize, const ButtonLook& look,
                       std::function<void()> onClick) {
  auto go = Node(name, parent, place);
  auto image = AddPanel(*go, look.fill);
  // Inset by 10 units so a long label stays off the rounded corners.
  auto label = Label("Label", go->transform(), At({0.5f, 0.5f}, {0, 0}, place.size - Vector2(20)),
                     text, fontSize, true);
  label->color = look.text;
  auto button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  // An empty function is left out, because calling an empty std::function throws.
  if (onClick) button->onClick.push_back(std::move(onClick));
  return go;
}

engine::SpritePtr LoadIcon(const std::string& name) {
  const std::string path = engine::Application::assetsPath + "/icons/" + name + ".png";
  std::string error;
  auto tex = engine::Texture::LoadFromFile(path, &error);
  if (!tex) {
    engine::Debug::LogError("[scene.icon-missing] " + path + ": " + error);
    return nullptr;
  }
  tex->name = name;
  return engine::Sprite::FromTexture(tex);
}

Ref<GameObject> IconButton(const std::string& name, engine::Transform* parent, Vector2 anchor,
                           Vector2 position, engine::SpritePtr icon,
                           std::function<void()> onClick) {
  auto go = Node(name, parent, At(anchor, position, {kIconButtonSize, kIconButtonSize}));
  auto image = go->AddComponent<engine::Image>();
  // An icon that is not square is fitted into the 160 x 160 node instead of being stretched.
  image->preserveAspect = true;
  image->sprite = std::move(icon);
  auto button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  if (onClick) button->onClick.push_back(std::move(onClick));
  return go;
}

}  // namespace ui_kit
