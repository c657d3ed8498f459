#pragma once

#include <functional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/palette.h"

// The scenes' building blocks. Every node is named: scripts and tests find the ones that take
// presses by name.
namespace ui_kit {

using engine::Vector2;
using engine::Vector4;

// Where a node sits in its parent, in canvas units.
struct Place {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 position{0, 0};
  Vector2 size{0, 0};
};
// Centred on one point of the parent (both anchors there).
inline Place At(Vector2 anchor, Vector2 position, Vector2 size) {
  return {anchor, anchor, {0.5f, 0.5f}, position, size};
}

// Round buttons on the canvas are this wide and high.
constexpr float kIconButtonSize = 160;

// The look of a button with a label: its fill and its label's colour.
struct ButtonLook {
  Vector4 fill;
  Vector4 text;
};
inline constexpr ButtonLook kButtonOn{palette::kAccent, palette::kTextOnAccent};
inline constexpr ButtonLook kButtonOff{palette::kSurface, palette::kText};

engine::Ref<engine::GameObject> Node(const std::string& name, engine::Transform* parent,
                                     const Place& place);

// A centred line of text filling the node.
engine::Ref<engine::Text> AddLabel(engine::GameObject& go, const std::string& text, float fontSize,
                                   bool bold);
engine::Ref<engine::Text> Label(const std::string& name, engine::Transform* parent,
                                const Place& place, const std::string& text, float fontSize,
                                bool bold);

// The white rounded rectangle, nine-sliced so its corners keep their radius at any size.
engine::SpritePtr RoundedSprite();
// A rounded panel of the given colour behind the node's content.
engine::Ref<engine::Image> AddPanel(engine::GameObject& go, Vector4 color = palette::kSurface);
engine::Ref<engine::GameObject> Panel(const std::string& name, engine::Transform* parent,
                                      const Place& place, Vector4 color = palette::kSurface);

// A rounded button with a centred label (a child named "Label").
engine::Ref<engine::GameObject> Button(const std::string& name, engine::Transform* parent,
                                       const Place& place, const std::string& text, float fontSize,
                                       const ButtonLook& look, std::function<void()> onClick);

// An icon from the assets' icons/ folder (null, with one console line, when missing or broken).
engine::SpritePtr LoadIcon(const std::string& name);
// A round button showing an icon (its aspect kept); the icon may be set later through its Image.
engine::Ref<engine::GameObject> IconButton(const std::string& name, engine::Transform* parent,
                                           Vector2 anchor, Vector2 position,
                                           engine::SpritePtr icon = nullptr,
                                           std::function<void()> onClick = {});

}  // namespace ui_kit
