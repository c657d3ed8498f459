#include "platform/device/toast_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/toast_queue.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

// Above every canvas the scenes make, adverts included: on a sorting layer of its own, which
// ranks after the layers the game puts in order (SortingLayers::SetDrawOrder), and last in it.
constexpr const char* kOverlayLayer = "Overlay";
constexpr int kOverlayOrder = 30000;

// A white disc of `size` pixels with a soft edge; nine-sliced at its middle, it stretches into a
// pill of any width.
SpritePtr PillSprite() {
  static const TexturePtr tex = [] {
    const int size = 128;
    const float r = size / 2.0f;
    std::vector<uint8_t> rgba(size * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
        const float a = std::clamp(r - d, 0.0f, 1.0f);
        uint8_t* p = &rgba[(y * size + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(std::lround(a * 255));
      }
    auto t = Texture::FromRGBA(size, size, std::move(rgba));
    t->mipmaps = false;
    t->name = "toast-pill";
    return t;
  }();
  auto sprite = Sprite::FromTexture(tex);
  sprite->borderL = sprite->borderR = sprite->borderT = sprite->borderB = 63;
  return sprite;
}

}  // namespace

Ref<ToastOverlay> ToastOverlay::Create(ToastQueue& queue, const Look& look) {
  auto root = CreateUIObject("ToastOverlay", nullptr);
  auto canvas = root->AddComponent<Canvas>();
  canvas->sortingLayerID = SortingLayers::Register(kOverlayLayer);
  canvas->sortingOrder = kOverlayOrder;
  root->AddComponent<CanvasScaler>();

  auto pill = CreateUIObject("Toast", root->transform());
  auto* rt = dynamic_cast<RectTransform*>(pill->transform());
  rt->SetAnchors({0.5f, 0}, {0.5f, 0});
  rt->SetAnchoredPosition({0, look.bottom});
  rt->SetSizeDelta({look.width, look.height});
  auto image = pill->AddComponent<Image>();
  image->sprite = PillSprite();
  image->type = Image::Type::Sliced;
  image->color = look.pill;
  image->raycastTarget = false;  // a toast takes no touches: what lies under it stays pressable

  auto labelObject = CreateUIObject("Label", pill->transform());
  auto* lrt = dynamic_cast<RectTransform*>(labelObject->transform());
  lrt->SetAnchors({0, 0}, {1, 1});
  lrt->SetOffsetMin({look.height / 2, 0});  // keep the text off the round ends
  lrt->SetOffsetMax({-look.height / 2, 0});
  auto label = labelObject->AddComponent<Text>();
  label->fontSize = look.fontSize;
  label->alignment = Text::Alignment::MiddleCenter;
  label->color = look.text;
  label->raycastTarget = false;
  pill->SetActive(false);

  auto overlay = root->AddComponent<ToastOverlay>();
  overlay->queue_ = &queue;
  overlay->look_ = look;
  overlay->pill_ = pill;
  overlay->background_ = image;
  overlay->label_ = label;
  DontDestroyOnLoad(root);
  return overlay;
}

void ToastOverlay::SetLook(const Look& look) {
  look_ = look;
  auto* rt = dynamic_cast<RectTransform*>(pill_->transform());
  rt->SetAnchoredPosition({0, look.bottom});
  rt->SetSizeDelta({look.width, look.height});
  auto* lrt = dynamic_cast<RectTransform*>(label_->transform());
  lrt->SetOffsetMin({look.height / 2, 0});
  lrt->SetOffsetMax({-look.height / 2, 0});
  label_->fontSize = look.fontSize;
}

void ToastOverlay::Update() {
  if (!queue_) return;
  Engine& engine = Engine::Current();
  const double now = engine.realTime();
  queue_->Update(now, engine.frameCount());
  const auto& toast = queue_->current();
  if (!toast) {
    if (pill_->activeSelf()) pill_->SetActive(false);
    return;
  }
  const double elapsed = now - toast->start, left = toast->duration - elapsed;
  const double fade =
      look_.fadeSeconds > 0
          ? std::clamp(std::min(elapsed + 1.0 / 60.0, left) / look_.fadeSeconds, 0.0, 1.0)
          : 1.0;
  if (!pill_->activeSelf()) pill_->SetActive(true);
  label_->text = toast->text;
  Vector4 pill = look_.pill, text = look_.text;
  pill.w *= static_cast<float>(fade);
  text.w *= static_cast<float>(fade);
  background_->color = pill;
  label_->color = text;
}

}  // namespace engine
