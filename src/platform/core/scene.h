#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  std::vector<Ref<GameObject>> GetRootGameObjects() const;

 private:
  friend class Engine;
  std::string name_;
  bool loaded_ = true;
};

// Progress of an asynchronous scene load: done once the new scene has been built.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  bool allowSceneActivation = true;
};

// Scenes are built from code by registered builders and loaded by name.
class SceneManager {
 public:
  using Builder = std::function<void()>;
  static void RegisterScene(const std::string& name, Builder builder);
  static bool HasScene(const std::string& name);
  // Replaces the active scene at the end of this frame; objects kept by DontDestroyOnLoad stay.
  static void LoadScene(const std::string& name);
  // Same, spread over frames; the operation reports done once the scene is built.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static Scene* GetActiveScene();
};

}  // namespace engine
