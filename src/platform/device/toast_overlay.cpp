/*
 * Builds a pill and its label under a separate canvas, then redraws them from whatever the queue
 * holds as current. Update first moves the queue along on real time, then copies the current
 * toast's text and its faded colours into the pill and label. The queue is borrowed through a
 * plain pointer, so Detach has to come before the queue is destroyed; with no queue, Update
 * returns at once.
 */
#include "platform/device/toast_overlay.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/toast_queue.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"

namespace engine {

Ref<ToastOverlay> ToastOverlay::Create(ToastQueue& queue, const Look& look) {
  auto root = CreateUIObject("ToastOverlay", nullptr);
  auto canvas = root->AddComponent<Canvas>();
  canvas->sortingLayerID = SortingLayers::Overlay();
  canvas->sortingOrder = kSortingOrder;
  root->AddComponent<CanvasScaler>();

  auto pill = CreateUIObject("Toast", root->transform());
  auto* rt = dynamic_cast<RectTransform*>(pill->transform());
  rt->SetAnchors({0.5f, 0}, {0.5f, 0});
  rt->SetAnchoredPosition({0, look.bottom});
  rt->SetSizeDelta({look.width, look.height});
  auto image = pill->AddComponent<Image>();
  image->sprite = shapes::Pill();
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
  // Only the pill is switched on and off; the component itself sits on the root.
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

// Colours are not applied here: Update writes them from look_ the next time it draws a toast.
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
  // Moving the queue before reading it lets a waiting toast replace an expired one in the same
  // frame, with no blank frame between.
  queue_->Update(now, engine.frameCount());
  const auto& toast = queue_->current();
  if (!toast) {
    if (pill_->activeSelf()) pill_->SetActive(false);
    return;
  }
  // A short toast started at 10.0 s has, at 10.05 s, 0.05 s elapsed and 1.95 s left.
  const double elapsed = now - toast->start, left = toast->duration - elapsed;
  // The smaller side wins, so one formula fades both in and out: 0.05 s in gives (0.05 + 0.0167) /
  // 0.15, about 0.44. The extra 1/60 s gives the first frame, where elapsed is 0, some opacity. A
  // fade time of 0 skips the division.
  const double fade =
      look_.fadeSeconds > 0
          ? std::clamp(std::min(elapsed + 1.0 / 60.0, left) / look_.fadeSeconds, 0.0, 1.0)
          : 1.0;
  if (!pill_->activeSelf()) pill_->SetActive(true);
  label_->text = toast->text;
  // The fade scales copies; scaling look_ itself would compound from frame to frame.
  Vector4 pill = look_.pill, text = look_.text;
  pill.w *= static_cast<float>(fade);
  text.w *= static_cast<float>(fade);
  background_->color = pill;
  label_->color = text;
}

}  // namespace engine
