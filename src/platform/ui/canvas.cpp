/*
 * Fits root canvases to their camera's view and lists them in drawing order. Enabled canvases
 * enter a shared registry, which ActiveCanvases filters and sorts; SyncToScreen then places a root
 * from its pixel size, scale factor and camera. Roots are found by walking up through enabled
 * canvases, so switching off an outer Canvas component turns the inner one into a root.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sorting_layer_lookup.h"
#include "platform/render/sorting_layers.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"

namespace engine {

namespace {
// Registration order settles ties between canvases of the same layer and order.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

void Canvas::OnEnable() {
  auto& all = Registry();
  // A second entry would make ActiveCanvases list the canvas twice.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Canvas::OnDisable() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Canvas::camera() const {
  if (worldCamera.alive()) return worldCamera.get();
  return Camera::main();
}

Vector2 Canvas::pixelSize() const {
  if (!Engine::HasCurrent()) return Vector2(1);
  Engine& e = Engine::Current();
  Vector2 screen(e.screenWidth(), e.screenHeight());
  // z and w act as fractions of the screen: 1080 pixels at z = 0.5 give 540.
  if (Camera* cam = camera()) screen *= Vector2(cam->rect.z, cam->rect.w);
  // At least one pixel each way, so SyncToScreen does not divide by a zero height.
  return glm::max(screen, Vector2(1));
}

float Canvas::scaleFactor() const {
  Canvas* root = rootCanvas();
  auto scaler = root->GetComponent<CanvasScaler>();
  float f = scaler.alive() && scaler->enabled() ? scaler->ScaleFactorFor(root->pixelSize()) : 1;
  return f > 0 ? f : 1;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Canvas::rootCanvas() const {
  auto* root = const_cast<Canvas*>(this);
  while (true) {
    const Transform* t = root->transform();
    // Starts at the parent; starting at the node itself would find this canvas again and never
    // end.
    Canvas* up = t ? Of(t->parent()) : nullptr;
    if (!up) return root;
    root = up;
  }
}

const std::string& Canvas::sortingLayerName() const {
  return SortingLayers::NameOf(sortingLayerID);
}

void Canvas::SetSortingLayerName(const std::string& name) {
  sortingLayerID = SortingLayerIdOrDefault(name);
}

int Canvas::canvasSortingLayer() const { return sortingLayerID; }
int Canvas::canvasSortingOrder() const { return sortingOrder; }

void Canvas::SyncToScreen() {
  RectTransform* rt = rectTransform();
  if (!rt || rootCanvas() != this) return;
  Vector2 size = pixelSize() / scaleFactor();
  // The position set below is the centre of the view, so the pivot has to be the centre of the
  // rect.
  if (rt->pivot() != Vector2(0.5f)) rt->SetPivot(Vector2(0.5f));
  rt->SetSizeDelta(size);
  Camera* cam = camera();
  if (!cam) return;
  // Only touch the transform when something moved, so caches keyed on change stamps hold.
  const Transform* ct = cam->transform();
  Vector3 pos = ct->position() + ct->forward() * planeDistance;
  if (!Approximately(rt->position(), pos)) rt->SetPosition(pos);
  Quaternion rot = ct->rotation();
  // q and -q are the same rotation, so the absolute dot product is compared: near 1 means nothing
  // turned.
  if (std::abs(glm::dot(rt->rotation(), rot)) < 1.0f - 1e-7f) rt->SetRotation(rot);
  // A half height of 5 and a canvas 1200 units high give 10 / 1200 = 0.0083, so the canvas exactly
  // fills the view's height.
  Vector3 scale(2.0f * cam->viewHalfHeight() / size.y);
  if (rt->localScale() != scale) rt->SetLocalScale(scale);
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Registry())
    if (c->isActiveAndEnabled() && c->rootCanvas() == c) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    int la = SortingLayers::Order(a->canvasSortingLayer());
    int lb = SortingLayers::Order(b->canvasSortingLayer());
    if (la != lb) return la < lb;
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

Canvas* Canvas::Of(const Transform* t) {
  for (; t; t = t->parent()) {
    GameObject* go = t->gameObjectPtr();
    if (!go) return nullptr;
    for (const auto& c : go->components())
      if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isActiveAndEnabled())
        return canvas;
  }
  return nullptr;
}

}  // namespace engine
