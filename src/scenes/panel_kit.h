#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/render/texture.h"
#include "scenes/ui_kit.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

// Pieces the menu's panels are made of, shared with the game scene's panels of the same look.
namespace panel_kit {

// Anchors at the parent's corners; the lower-left and upper-right corners moved by the offsets.
ui_kit::Place Stretch(engine::Vector2 offsetMin = {0, 0}, engine::Vector2 offsetMax = {0, 0});

engine::RectTransform* RT(const engine::Ref<engine::GameObject>& go);

// A call on `target` that does nothing once it is gone: the controls and the controller it
// calls must not keep each other alive after the scene goes.
template <class T, class F>
std::function<void()> On(const engine::Ref<T>& target, F f) {
  std::weak_ptr<T> weak = target.shared();
  return [weak, f] {
    auto t = weak.lock();
    if (t && !t->IsDestroyed()) f(*t);
  };
}

engine::Ref<engine::Image> AddImage(const engine::Ref<engine::GameObject>& go,
                                    engine::SpritePtr sprite, engine::Vector4 color = {1, 1, 1, 1},
                                    bool raycast = false);

// Rounded corners for a picture: the colour behind it over its corners.
void RoundCorners(engine::Transform* picture, int radius, engine::Vector4 behind);

// A turning icon that shows while something loads.
engine::Ref<engine::GameObject> Spinner(const std::string& name, engine::Transform* parent,
                                        engine::Vector2 position, float side,
                                        const std::string& icon);

// A panel over the whole canvas: a dimmed backdrop that keeps touches off what lies under it,
// and a card in the middle. Hidden.
engine::Ref<engine::GameObject> Modal(const std::string& name, engine::Transform* canvas,
                                      engine::Vector2 cardSize,
                                      engine::Ref<engine::GameObject>& card);

engine::Ref<engine::Text> Title(const std::string& name, engine::Transform* card,
                                const std::string& text, float y = -110);

// The round close button in a card's top-right corner.
engine::Ref<engine::GameObject> Close(const std::string& name, engine::Transform* card,
                                      std::function<void()> f);

}  // namespace panel_kit
