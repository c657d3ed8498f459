// The menu scene as it stands until the real menus come: it offers the six board sizes, normal
// and turned, on the default picture. The app-wide managers it stood for come up at boot.
#include "board/game_config.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "scenes/scene_setup.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector4;

namespace {

Ref<GameObject> Node(const std::string& name, engine::Transform* parent, Vector2 anchor,
                     Vector2 position, Vector2 size) {
  auto go = engine::CreateUIObject(name, parent);
  auto* rt = static_cast<engine::RectTransform*>(go->transform());
  rt->Place(anchor, anchor, {0.5f, 0.5f}, position, size);
  return go;
}

engine::Ref<engine::Text> AddLabel(GameObject& go, const std::string& text, float size, bool bold) {
  auto label = go.AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = size;
  label->bold = bold;
  label->alignment = engine::Text::Alignment::MiddleCenter;
  label->color = Vector4(0.96f, 0.94f, 0.9f, 1);
  return label;
}

}  // namespace

void BuildMainMenu() {
  // A first start gets the starting balance.
  if (!engine::PlayerPrefs::HasKey(GameConfig::PREF_COIN))
    engine::PlayerPrefs::SetInt(GameConfig::PREF_COIN, 200);

  auto camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 0, -10});
  auto cam = camGo->AddComponent<engine::Camera>();
  cam->backgroundColor = Vector4(0.2f, 0.16f, 0.13f, 1);

  auto canvasGo = engine::CreateUIObject("Canvas", nullptr);
  canvasGo->AddComponent<engine::Canvas>()->SetSortingLayerName("UI");
  // Never narrower than the 1080 x 2400 layout: a narrow window gets more height instead.
  canvasGo->AddComponent<engine::CanvasScaler>()->screenMatchMode =
      engine::CanvasScaler::ScreenMatchMode::Expand;
  engine::Transform* canvas = canvasGo->transform();

  auto title = Node("Title", canvas, {0.5f, 1}, {0, -300}, {1000, 160});
  AddLabel(*title, "Jigsaw Puzzle", 110, true);
  auto subtitle = Node("Subtitle", canvas, {0.5f, 1}, {0, -440}, {1000, 90});
  AddLabel(*subtitle, "Choose a board", 56, false);

  static engine::TexturePtr rounded = board_art::RoundedRect(96, 32);
  const int sizes[] = {6, 8, 10, 11, 12, 20};
  for (int row = 0; row < 6; ++row)
    for (int turned = 0; turned < 2; ++turned) {
      const int n = sizes[row];
      const std::string name = "Start" + std::to_string(n) + (turned ? "Rotate" : "");
      auto button = Node(name, canvas, {0.5f, 1}, {turned ? 245.0f : -245.0f, -640.0f - row * 230},
                         {460, 180});
      auto image = button->AddComponent<engine::Image>();
      auto sprite = engine::Sprite::FromTexture(rounded);
      sprite->borderL = sprite->borderR = sprite->borderT = sprite->borderB = 34;
      image->sprite = sprite;
      image->type = engine::Image::Type::Sliced;
      image->color = turned ? Vector4(0.95f, 0.65f, 0.25f, 1) : Vector4(0.12f, 0.1f, 0.09f, 0.85f);
      auto labelGo = Node("Label", button->transform(), {0.5f, 0.5f}, {0, 0}, {440, 160});
      auto label = AddLabel(
          *labelGo, std::to_string(n) + " x " + std::to_string(n) + (turned ? "  turned" : ""), 54,
          true);
      if (turned) label->color = Vector4(0.16f, 0.12f, 0.08f, 1);
      auto b = button->AddComponent<engine::Button>();
      b->targetGraphic = image;
      b->onClick.push_back([n, turned] {
        HandOffDefaultBoard(n, turned != 0);
        engine::SceneManager::LoadScene("Gameplay");
      });
    }
}
