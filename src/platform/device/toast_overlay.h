#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class GameObject;
class Image;
class Text;
class ToastQueue;

// Draws a queue's toast on screen: a rounded dark pill with light text near the bottom, above the
// dock, fading in and out. It lives on a canvas of its own that every scene load keeps, drawn
// over the scenes' canvases (on the engine's overlay sorting layer) and over adverts; its Update
// moves the queue along on the real clock.
class ToastOverlay : public Component {
 public:
  // The canvas's order on the overlay layer: the top of everything.
  static constexpr int kSortingOrder = 30000;

  struct Look {
    // Opaque: a label under the pill must not read through the toast's text.
    Vector4 pill{0.12f, 0.10f, 0.09f, 1.0f};
    Vector4 text{0.96f, 0.94f, 0.90f, 1.0f};
    float fontSize = 44.0f;                 // canvas units of the 1080 x 2400 reference
    float width = 880.0f, height = 132.0f;  // the pill
    // From the screen's foot to the pill's centre: clear of a bottom dock up to 720 units tall.
    float bottom = 840.0f;
    double fadeSeconds = 0.15;
  };

  // The overlay's object, named "ToastOverlay", kept across scene loads.
  static Ref<ToastOverlay> Create(ToastQueue& queue, const Look& look);

  void Update() override;
  // The queue is going away: the overlay stops reading it.
  void Detach() { queue_ = nullptr; }
  void SetLook(const Look& look);

  // The pill's object: active while a toast is on screen.
  const Ref<GameObject>& pill() const { return pill_; }
  const Ref<Text>& label() const { return label_; }

 private:
  ToastQueue* queue_ = nullptr;
  Look look_;
  Ref<GameObject> pill_;
  Ref<Image> background_;
  Ref<Text> label_;
};

}  // namespace engine
