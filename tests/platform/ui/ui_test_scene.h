/*
 * Builds a small UI world for tests and plays a finger on it. Constructing a UiScene makes the
 * camera, the canvas and the event system; tests then add boxes under the canvas and press, move
 * or lift a pointer. Each pointer call passes its change to the engine's input and runs one frame,
 * so its effect can be checked on return. Pointer positions are screen pixels, while box positions
 * and sizes are canvas units.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace engine::uitest {

// Null when the object's transform is not a RectTransform; Box dereferences the result unchecked,
// so it suits UI objects only.
inline RectTransform* RT(const Ref<GameObject>& go) {
  return dynamic_cast<RectTransform*>(go->transform());
}

// An engine with a main camera, a scaled canvas over a 540 x 1200 screen (0.5 screen pixels per
// canvas unit, so the canvas is 1080 x 2400 units) and the event system installed.
struct UiScene {
  Engine engine;
  Ref<GameObject> cameraObject;
  Camera* camera = nullptr;
  Ref<GameObject> canvasObject;
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;

  explicit UiScene(int screenW = 540, int screenH = 1200) {
    engine.SetScreenSize(screenW, screenH);
    cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<Camera>().get();
    canvasObject = CreateUIObject("Canvas", nullptr);
    canvas = canvasObject->AddComponent<Canvas>().get();
    canvasObject->AddComponent<CanvasScaler>();
    events = &EventSystem::Install(engine);
    canvas->SyncToScreen();
  }

  Transform* root() const { return canvasObject->transform(); }

  // A centred-anchor UI object; with an Image unless told otherwise.
  Ref<GameObject> Box(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                      bool image = true) {
    // A null parent puts the box directly on the canvas.
    auto go = CreateUIObject(name, parent ? parent : root());
    RT(go)->SetAnchoredPosition(position);
    RT(go)->SetSizeDelta(size);
    if (image) go->AddComponent<Image>();
    return go;
  }

  void Frame() { engine.Frame(1.0 / 60, 1.0 / 60); }
  void Down(Vector2 p, int id = 0) {
    engine.input().PointerDown(id, p);
    Frame();
  }
  void Move(Vector2 p, int id = 0) {
    engine.input().PointerMove(id, p);
    Frame();
  }
  void Up(int id = 0) {
    engine.input().PointerUp(id);
    Frame();
  }
  // Press and release fall in separate frames, so a tap takes two.
  void Tap(Vector2 p) {
    Down(p);
    Up();
  }
  // A miss fails the test without stopping it, and the caller goes on with the point returned.
  Vector2 Center(const Ref<GameObject>& go) {
    Vector2 at(-1);
    EXPECT_TRUE(UiScreenCenter(*go, at)) << go->name;
    return at;
  }
};

}  // namespace engine::uitest
