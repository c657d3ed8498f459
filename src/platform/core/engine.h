#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/component.h"
#include "platform/core/engine_module.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace engine {

class Camera;

// The frame loop and the owner of every scene object. One Engine is current at a time; the
// static facades (Time, Input, SceneManager, GameObject::Create ...) talk to it.
//
// Each frame, in this order:
//   1. input: queued pointer events become touch phases; then the FrameStart modules (results
//      handed over by worker threads);
//   2. fixed steps that are due (Time::kFixedStep each): the FixedStep modules (physics sync),
//      then routines waiting for the fixed step;
//   3. the PointerEvents modules (the UI's enter, exit, down, up);
//   4. the Presses modules (colliders' OnMouseDown / OnMouseUp);
//   5. Start for components that have not started;
//   6. Update;
//   7. routines waiting for the next frame, for a time or for a condition;
//   8. end of frame: destroys, then scene loads;
//   9. render (the host's job, after Frame returns).
// The tree may be changed from any phase; destruction and scene loads wait for step 8.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame of `deltaSeconds` game time (before timeScale) and `realSeconds` real time.
  void Frame(double deltaSeconds, double realSeconds);
  // Broadcasts OnApplicationPause to every active component.
  void Pause(bool paused);
  // Destroys everything (the persistent scene too), running OnDisable/OnDestroy.
  void Shutdown();

  // Modules (engine_module.h), at most one of each type, looked up by their exact type.
  // AddModule builds one from `args` and runs it in the phases it names, after the modules
  // already there; when the engine already has one of that type, it is returned unchanged.
  template <class T, class... Args>
  T& AddModule(Args&&... args);
  // The module of that type, or null.
  template <class T>
  T* module() const;
  // Drops the module of that type, if any. Removed inside a phase, it stops running at once and
  // is destroyed at the end of the frame.
  template <class T>
  void RemoveModule();

  InputState& input() { return input_; }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  void SetScreenSize(int w, int h);

  Camera* mainCamera() const { return mainCamera_; }
  void SetMainCamera(Camera* c) { mainCamera_ = c; }

  // Time.
  float deltaTime() const { return static_cast<float>(delta_); }
  float unscaledDeltaTime() const { return static_cast<float>(realDelta_); }
  double time() const { return time_; }
  double realTime() const { return realTime_; }
  uint64_t frameCount() const { return frame_; }
  uint64_t fixedStepCount() const { return fixedSteps_; }
  float timeScale = 1.0f;

  // Objects and scenes.
  Scene* activeScene() const { return active_; }
  Scene* persistentScene() const { return persistent_.get(); }
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
  void RegisterScene(const std::string& name, SceneManager::Builder b);
  bool HasScene(const std::string& name) const { return builders_.count(name) > 0; }
  void RequestLoad(const std::string& name, std::shared_ptr<AsyncOperation> op);
  // Replaces the active scene now (start-up, before the first frame).
  void LoadSceneNow(const std::string& name);
  // Creates an empty scene as the active one, without a builder (tests).
  Scene* CreateScene(const std::string& name);

  // Internal plumbing used by GameObject / Component / routines.
  void AddObject(std::shared_ptr<GameObject> go);
  void AddComponent(const std::shared_ptr<Component>& c);
  void QueueDestroy(GameObject* go);
  void QueueDestroy(Component* c);
  RoutineScheduler& routines() { return routines_; }

 private:
  struct ModuleEntry {
    uint32_t type;
    std::unique_ptr<EngineModule> module;
  };
  static uint32_t NextModuleType();
  template <class T>
  static uint32_t ModuleType() {
    static const uint32_t type = NextModuleType();
    return type;
  }
  EngineModule* FindModule(uint32_t type) const;
  EngineModule& InsertModule(uint32_t type, std::unique_ptr<EngineModule> m);
  void EraseModule(uint32_t type);
  void RunPhase(FramePhase phase);
  void SettleModules();

  void RunStarts();
  void RunUpdates();
  RoutineClock clock() const { return {frame_, fixedSteps_, time_, realTime_}; }
  void ProcessDestroys();
  void ApplyLoads();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void Compact();

  InputState input_;
  int screenW_ = 1080, screenH_ = 2400;
  Camera* mainCamera_ = nullptr;

  double delta_ = 0, realDelta_ = 0, time_ = 0, realTime_ = 0, fixedAccumulator_ = 0;
  uint64_t frame_ = 0, fixedSteps_ = 0;

  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<std::shared_ptr<Component>> behaviours_;
  std::vector<std::weak_ptr<Component>> pendingStart_;
  std::vector<std::shared_ptr<GameObject>> destroyQueue_;
  std::vector<std::shared_ptr<Component>> destroyComponents_;
  RoutineScheduler routines_;
  bool needsCompact_ = false;

  std::vector<ModuleEntry> modules_;  // in the order they were added
  // One entry per frame phase: the modules that run in it, in order; null where one was removed
  // while a frame ran.
  std::vector<EngineModule*> phaseModules_[kFramePhaseCount];
  std::vector<std::unique_ptr<EngineModule>> removedModules_;
  bool inFrame_ = false;

  std::map<std::string, SceneManager::Builder> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    bool loading = false;  // an asynchronous load has spent its frame of loading
  };
  std::vector<PendingLoad> loads_;
};

template <class T, class... Args>
T& Engine::AddModule(Args&&... args) {
  static_assert(std::is_base_of_v<EngineModule, T>, "a module derives from EngineModule");
  if (EngineModule* there = FindModule(ModuleType<T>())) return static_cast<T&>(*there);
  return static_cast<T&>(
      InsertModule(ModuleType<T>(), std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Engine::module() const {
  return static_cast<T*>(FindModule(ModuleType<T>()));
}

template <class T>
void Engine::RemoveModule() {
  EraseModule(ModuleType<T>());
}

}  // namespace engine
