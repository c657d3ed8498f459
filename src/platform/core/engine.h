#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace engine {

class Camera;

// The frame loop and the owner of every scene object. One Engine is current at a time; the
// static facades (Time, Input, SceneManager, GameObject::Create ...) talk to it.
//
// Each frame, in this order:
//   1. input: queued pointer events become touch phases; then the frame-start hook (results
//      handed over by worker threads);
//   2. fixed steps that are due (0.02 s each): the physics sync hook, then routines waiting for
//      the fixed step;
//   3. the UI pointer-event hook (enter, exit, down, up);
//   4. the collider press hook (OnMouseDown / OnMouseUp);
//   5. Start for components that have not started;
//   6. Update;
//   7. routines waiting for the next frame, for a time or for a condition;
//   8. end of frame: destroys, then scene loads;
//   9. render (the host's job, after Frame returns).
// The tree may be changed from any hook; destruction and scene loads wait for step 8.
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

  // Hooks filled in by the modules (physics, UI, network); each may be empty. frameStartHook runs
  // right after input, before the fixed steps: results of worker threads arrive there.
  std::function<void()> frameStartHook;
  std::function<void()> fixedStepHook;
  std::function<void()> pointerEventHook;
  std::function<void()> pressHook;
  std::function<void()> endOfFrameHook;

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
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(const std::shared_ptr<RoutineState>& s);
  void StopRoutinesOf(Component* c);
  // Resumes a routine; when it ends, the routine waiting on it resumes at once.
  void Resume(const std::shared_ptr<RoutineState>& s);
  void AdoptChild(const std::shared_ptr<RoutineState>& parent,
                  const std::shared_ptr<RoutineState>& child);
  Routine::Handle current() const { return current_; }

 private:
  void RunStarts();
  void RunUpdates();
  void ResumeWaiting(bool fixedPhase);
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
  std::vector<std::shared_ptr<RoutineState>> routines_;
  bool needsCompact_ = false;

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
  Routine::Handle current_;
};

// Application-level switches and paths.
class Application {
 public:
  static int targetFrameRate;
  static bool isHeadless;
  static std::string persistentDataPath;  // set by the host (XDG data folder or --data-dir)
  static std::string cachePath;
  static std::string assetsPath;  // resources beside the executable
  static void Quit(int code = 0);
  static bool quitRequested();
  static int quitCode();
};

}  // namespace engine
