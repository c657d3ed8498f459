/*
 * Drives the frame loop and carries out the lifetimes of objects, components, scenes and modules.
 * Creation appends to lists at once, while destroys and scene loads are queued and applied at the
 * end of Frame, so that hooks and modules can request them while those lists are being walked.
 * Destroyed entries are first flagged and later swept from the lists by Compact. Since hooks can
 * call back into the engine, the loops work on swapped-out lists, copies or indices.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/debug.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Engines in creation order; the newest alive one is current.
std::vector<Engine*>& Alive() {
  static std::vector<Engine*> engines;
  return engines;
}
constexpr int kMaxFixedStepsPerFrame = 8;
// Absorbs rounding in the accumulated time, so a sum a hair short of a full step still counts as
// one.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Engine::Engine() {
  Alive().push_back(this);
  g_current = this;
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  active_ = scenes_.back().get();
  Application::ClearQuit();
}

// Shutdown comes first, so OnDisable and OnDestroy hooks can still find the modules. The phase
// lists hold bare pointers and are emptied before their modules are destroyed.
Engine::~Engine() {
  Shutdown();
  // Newest first: a module may lean on one added before it.
  for (auto& set : phaseModules_) set.clear();
  while (!modules_.empty()) modules_.pop_back();
  removedModules_.clear();
  auto& alive = Alive();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
  // Engines may go in any order: with A then B alive, destroying A leaves B current, and
  // destroying B hands back to A.
  g_current = alive.empty() ? nullptr : alive.back();
}

Engine& Engine::Current() {
  if (!g_current) {
    Debug::LogError("[engine.no-engine] no Engine exists; create one before scene objects");
    std::abort();
  }
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::SetScreenSize(int w, int h) {
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
}

void Engine::AddObject(std::shared_ptr<GameObject> go) { objects_.push_back(std::move(go)); }

// behaviours_ owns the component; the start list holds it weakly, so waiting for Start does not
// keep it alive.
void Engine::AddComponent(const std::shared_ptr<Component>& c) {
  behaviours_.push_back(c);
  pendingStart_.push_back(c);
}

// A second request for the same object is ignored. The queue shares ownership, so the object
// survives until it is processed.
void Engine::QueueDestroy(GameObject* go) {
  if (go->destroyQueued_ || go->destroyed_) return;
  go->destroyQueued_ = true;
  destroyQueue_.push_back(std::static_pointer_cast<GameObject>(go->shared_from_this()));
}

// Duplicates are allowed here; DestroyComponentNow skips a component that is already destroyed.
void Engine::QueueDestroy(Component* c) {
  destroyComponents_.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
}

// ---- modules ----

uint32_t Engine::NextModuleType() {
  static uint32_t next = 0;
  return next++;
}

EngineModule* Engine::FindModule(uint32_t type) const {
  for (const ModuleEntry& e : modules_)
    if (e.type == type) return e.module.get();
  return nullptr;
}

EngineModule& Engine::InsertModule(uint32_t type, std::unique_ptr<EngineModule> m) {
  EngineModule& added = *m;
  // The phases are asked for once, here; a module that later answers differently is not moved.
  const uint32_t phases = added.phases();
  modules_.push_back({type, std::move(m)});
  for (int p = 0; p < kFramePhaseCount; ++p)
    if (phases & EngineModule::Bit(static_cast<FramePhase>(p))) phaseModules_[p].push_back(&added);
  return added;
}

void Engine::EraseModule(uint32_t type) {
  auto it = std::find_if(modules_.begin(), modules_.end(),
                         [type](const ModuleEntry& e) { return e.type == type; });
  if (it == modules_.end()) return;
  std::unique_ptr<EngineModule> gone = std::move(it->module);
  modules_.erase(it);
  // Entries are nulled rather than erased, because RunPhase may be walking this very list by
  // index.
  for (auto& set : phaseModules_)
    for (EngineModule*& m : set)
      if (m == gone.get()) m = nullptr;
  if (inFrame_) {
    // The module may be removing itself from inside Run, so its memory must outlast that call.
    removedModules_.push_back(std::move(gone));
  } else {
    gone.reset();
    SettleModules();
  }
}

void Engine::RunPhase(FramePhase phase) {
  // By index: a module may add another while it runs.
  auto& set = phaseModules_[static_cast<int>(phase)];
  // The size is read anew each turn, so a module added to this phase by another still runs in the
  // same pass.
  for (size_t i = 0; i < set.size(); ++i)
    if (EngineModule* m = set[i]) m->Run(phase);
}

void Engine::SettleModules() {
  removedModules_.clear();
  for (auto& set : phaseModules_)
    set.erase(std::remove(set.begin(), set.end(), nullptr), set.end());
}

// ---- frame ----

void Engine::RunStarts() {
  std::vector<std::weak_ptr<Component>> list;
  // Components created by a Start land in the now empty pendingStart_ and wait for the next frame
  // instead of extending this pass.
  list.swap(pendingStart_);
  std::vector<std::weak_ptr<Component>> keep;
  for (auto& w : list) {
    auto c = w.lock();
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      // Inactive or disabled components stay in line until they are active; dead or started ones
      // are dropped.
      keep.push_back(w);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  // Those held back go ahead of the newcomers, which keeps creation order.
  keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(keep);
}

void Engine::RunUpdates() {
  // The count is fixed before the loop and entries are reached by index, since an Update may add
  // components and make the vector reallocate.
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i].get();
    if (c->started_ && c->isActiveAndEnabled()) c->Update();
  }
}

void Engine::Frame(double deltaSeconds, double realSeconds) {
  ++frame_;
  delta_ = deltaSeconds * timeScale;
  realDelta_ = realSeconds;
  time_ += delta_;
  realTime_ += realSeconds;

  // Only the outermost Frame settles the module lists; a nested one would erase entries that an
  // outer RunPhase is still indexing.
  const bool outer = !inFrame_;
  inFrame_ = true;
  input_.BeginFrame();
  RunPhase(FramePhase::FrameStart);

  // Time short of a full step carries over: a delta of 2.5 steps runs two and leaves half a step
  // for the next frame.
  fixedAccumulator_ += delta_;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= Time::kFixedStep) {
    fixedAccumulator_ -= Time::kFixedStep;
    // Eight steps run at most; when a ninth is due, it and all the remaining time are discarded.
    if (steps++ >= kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;  // a long stall does not replay every missed step
      break;
    }
    ++fixedSteps_;
    RunPhase(FramePhase::FixedStep);
    routines_.ResumeWaiting(true, clock());
  }

  RunPhase(FramePhase::PointerEvents);
  RunPhase(FramePhase::Presses);
  RunStarts();
  RunUpdates();
  routines_.ResumeWaiting(false, clock());

  // Queued destroys finish before a load starts, and the second pass takes those that the load's
  // hooks or builder queued.
  ProcessDestroys();
  ApplyLoads();
  ProcessDestroys();
  Compact();
  if (outer) {
    inFrame_ = false;
    if (!removedModules_.empty()) SettleModules();
  }
}

void Engine::Pause(bool paused) {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i].get();
    if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

// ---- destruction ----

void Engine::DestroyComponentNow(Component* c) {
  // Hooks run before destroyed_ is set: OnDisable only if OnEnable was delivered, OnDestroy only
  // if the component was awake. The delivered flag is cleared first, so disabling itself inside
  // OnDisable does not call it again.
  if (c->destroyed_) return;
  if (c->enableDelivered_) {
    c->enableDelivered_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  routines_.StopRoutinesOf(c);
  c->destroyed_ = true;
  if (GameObject* go = c->owner()) go->Detach(c);
  c->ownerKeep_.reset();
  needsCompact_ = true;
}

// Takes the whole subtree, parents before children. Deactivation comes first, then OnDestroy for
// the components, and only after all of those are the objects flagged, so an OnDestroy hook does
// not find its own object already marked destroyed by this call.
void Engine::DestroyNow(GameObject* go) {
  if (go->destroyed_) return;
  auto keep = std::static_pointer_cast<GameObject>(go->shared_from_this());
  if (go->activeInHierarchy()) go->PropagateActivation(false);
  std::vector<GameObject*> subtree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    subtree.push_back(g);
    for (Transform* t : g->transform()->children()) collect(t->owner());
  };
  collect(go);
  std::vector<std::shared_ptr<GameObject>> keepAll;
  for (GameObject* g : subtree) {
    keepAll.push_back(std::static_pointer_cast<GameObject>(g->shared_from_this()));
    // A copy, because OnDestroy may change the object's component list.
    auto comps = g->components_;
    for (auto& c : comps) {
      // The transform is skipped here and flagged with its object below; it also stays in the
      // component list, so held references can still reach it.
      if (c.get() == g->transform()) continue;
      if (c->awoken_ && !c->destroyed_) c->OnDestroy();
      routines_.StopRoutinesOf(c.get());
      c->destroyed_ = true;
    }
  }
  for (GameObject* g : subtree) {
    g->destroyed_ = true;
    g->transform()->destroyed_ = true;
  }
  Transform* t = go->transform();
  // Only the top object is unlinked; links inside the subtree stay as they are.
  if (t->parent_) {
    t->parent_->RemoveChild(t);
    t->parent_ = nullptr;
  }
  for (GameObject* g : subtree) {
    // Components no longer keep the object, and the object no longer keeps them: breaks cycles
    // while still letting held references read their fields.
    for (auto& c : g->components_)
      if (c.get() != g->transform()) c->ownerKeep_.reset();
    g->components_.clear();
    g->components_.push_back(g->transform_);
  }
  needsCompact_ = true;
}

void Engine::ProcessDestroys() {
  // Hooks may queue further destroys, so this repeats until both queues are empty. Each batch is
  // moved out first, which lets those requests go into a fresh list.
  while (!destroyQueue_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& c : comps) DestroyComponentNow(c.get());
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& g : objs) DestroyNow(g.get());
  }
}

void Engine::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  objects_.erase(
      std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return g->destroyed_; }),
      objects_.end());
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                   [](const auto& c) { return c->destroyed_; }),
                    behaviours_.end());
}

void Engine::Shutdown() {
  loads_.clear();
  // Only roots are passed on, since DestroyNow takes their descendants along.
  for (auto& g : objects_)
    if (!g->destroyed_ && !g->transform()->parent()) DestroyNow(g.get());
  ProcessDestroys();
  routines_.StopAll();
  Compact();
  objects_.clear();
  behaviours_.clear();
  pendingStart_.clear();
  if (mainCamera_) mainCamera_ = nullptr;
}

// ---- scenes ----

void Engine::RegisterScene(const std::string& name, SceneManager::Builder b) {
  builders_[name] = std::move(b);
}

// Nothing is unloaded: the scene that was active keeps its objects and merely stops being the
// active one.
Scene* Engine::CreateScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(name));
  active_ = scenes_.back().get();
  return active_;
}

void Engine::RequestLoad(const std::string& name, std::shared_ptr<AsyncOperation> op) {
  if (!builders_.count(name)) {
    Debug::LogError("[engine.scene-unknown] no scene named \"" + name + "\" is registered");
    return;
  }
  loads_.push_back({name, std::move(op)});
}

void Engine::LoadSceneNow(const std::string& name) {
  if (!builders_.count(name)) {
    Debug::LogError("[engine.scene-unknown] no scene named \"" + name + "\" is registered");
    return;
  }
  // Without an operation the load is ready at once. ApplyLoads handles the whole queue, so loads
  // requested earlier and ready by now are applied before this one.
  loads_.push_back({name, nullptr});
  ApplyLoads();
  ProcessDestroys();
}

void Engine::ApplyLoads() {
  if (loads_.empty()) return;
  std::vector<PendingLoad> later;
  std::vector<PendingLoad> now;
  for (auto& l : loads_) {
    // An asynchronous load spends one frame "loading" before it is applied.
    if (l.op && !l.loading) {
      // An asynchronous load requested during frame 10 gets this far at the end of that frame and
      // is applied at the end of frame 11 at the earliest, or later while allowSceneActivation is
      // false.
      l.op->progress = 0.9f;
      l.loading = true;
      later.push_back(l);
    } else if (l.op && !l.op->allowSceneActivation) {
      l.op->progress = 0.9f;
      later.push_back(l);
    } else {
      now.push_back(l);
    }
  }
  // Set before any hook or builder runs, so a load requested by one of them is queued for the next
  // call rather than overwritten.
  loads_ = later;
  for (auto& l : now) {
    Scene* old = active_;
    // Walks a copy, since OnDestroy hooks may create objects. Objects of other scenes, the
    // persistent one included, are left alone.
    for (auto& g : std::vector<std::shared_ptr<GameObject>>(objects_))
      if (!g->destroyed_ && !g->transform()->parent() && g->scene() == old) DestroyNow(g.get());
    ProcessDestroys();
    // The old Scene stays in scenes_, so pointers to it remain valid; only its loaded flag
    // changes.
    if (old) old->loaded_ = false;
    Compact();
    scenes_.push_back(std::make_unique<Scene>(l.name));
    // The new scene is active before its builder runs, so the builder sees it as activeScene().
    active_ = scenes_.back().get();
    builders_[l.name]();
    if (l.op) {
      // Reported only after the builder returns, so whoever waits on isDone finds the scene built.
      l.op->progress = 1.0f;
      l.op->isDone = true;
    }
  }
}

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
  Engine::Current().RegisterScene(name, std::move(builder));
}
bool SceneManager::HasScene(const std::string& name) { return Engine::Current().HasScene(name); }
void SceneManager::LoadScene(const std::string& name) {
  Engine::Current().RequestLoad(name, nullptr);
}
// The operation is shared with the caller, who can poll it and hold the switch back through
// allowSceneActivation.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  Engine::Current().RequestLoad(name, op);
  return op;
}
Scene* SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }

}  // namespace engine
