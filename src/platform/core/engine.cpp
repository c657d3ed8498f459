#include "platform/core/engine.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/debug.h"
#include "platform/core/random.h"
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
constexpr double kFixedStep = 0.02;
constexpr int kMaxFixedStepsPerFrame = 8;
constexpr double kTimeEpsilon = 1e-9;
bool g_quit = false;
int g_quitCode = 0;
}  // namespace

int Application::targetFrameRate = -1;
bool Application::isHeadless = false;
std::string Application::persistentDataPath = ".";
std::string Application::cachePath = ".";
std::string Application::assetsPath = "assets";
void Application::Quit(int code) {
  g_quit = true;
  g_quitCode = code;
}
bool Application::quitRequested() { return g_quit; }
int Application::quitCode() { return g_quitCode; }

Engine::Engine() {
  Alive().push_back(this);
  g_current = this;
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  active_ = scenes_.back().get();
  g_quit = false;
  g_quitCode = 0;
}

Engine::~Engine() {
  Shutdown();
  auto& alive = Alive();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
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

void Engine::AddComponent(const std::shared_ptr<Component>& c) {
  behaviours_.push_back(c);
  pendingStart_.push_back(c);
}

void Engine::QueueDestroy(GameObject* go) {
  if (go->destroyQueued_ || go->destroyed_) return;
  go->destroyQueued_ = true;
  destroyQueue_.push_back(std::static_pointer_cast<GameObject>(go->shared_from_this()));
}

void Engine::QueueDestroy(Component* c) {
  destroyComponents_.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
}

// ---- routines ----

RoutineHandle Engine::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return RoutineHandle();
  if (!owner || !owner->owner() || !owner->owner()->activeInHierarchy() || owner->destroyed_) {
    Debug::LogWarning(
        "[engine.routine-inactive] a routine cannot start on an inactive or "
        "destroyed object");
    h.destroy();
    return RoutineHandle();
  }
  auto s = h.promise().state;
  s->handle = h;
  s->owner = owner->shared_from_this();
  routines_.push_back(s);
  owner->routines_.push_back(s);
  Resume(s);
  return RoutineHandle(s);
}

void Engine::AdoptChild(const std::shared_ptr<RoutineState>& parent,
                        const std::shared_ptr<RoutineState>& child) {
  (void)parent;
  auto owner = child->owner.lock();
  if (!child->handle) return;
  routines_.push_back(child);
  if (auto* c = dynamic_cast<Component*>(owner.get())) c->routines_.push_back(child);
  Resume(child);
}

void Engine::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->status != RoutineStatus::Running || !s->handle || s->running) return;
  s->wait = WaitKind::None;
  s->condition = nullptr;
  s->child.reset();
  s->running = true;
  Routine::Handle saved = current_;
  current_ = s->handle;
  s->handle.resume();
  current_ = saved;
  s->running = false;
  bool ended = s->handle.done() || s->status != RoutineStatus::Running;
  if (!ended) return;
  if (s->status == RoutineStatus::Running) s->status = RoutineStatus::Finished;
  s->handle.destroy();
  s->handle = {};
  // The routine awaiting this one goes on at once.
  if (auto parent = s->parent.lock()) {
    if (parent->status == RoutineStatus::Running && parent->wait == WaitKind::Child &&
        parent->child == s && !parent->running)
      Resume(parent);
  }
}

void Engine::Stop(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->status != RoutineStatus::Running) return;
  s->status = RoutineStatus::Aborted;
  if (s->child && s->child->status == RoutineStatus::Running) {
    auto child = s->child;
    if (child->parent.lock() == s) Stop(child);
  }
  // A routine that stops itself is destroyed when it next suspends (see Resume).
  if (!s->running && s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
}

void Engine::StopRoutinesOf(Component* c) {
  auto list = std::move(c->routines_);
  c->routines_.clear();
  for (auto& w : list)
    if (auto s = w.lock()) Stop(s);
}

void Engine::ResumeWaiting(bool fixedPhase) {
  // New routines started while this runs wait for their own turn.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->status != RoutineStatus::Running || s->running) continue;
    auto owner = s->owner.lock();
    if (!owner || owner->IsDestroyed()) {
      Stop(s);
      continue;
    }
    bool due = false;
    if (fixedPhase) {
      due = s->wait == WaitKind::FixedStep && s->suspendedStep < fixedSteps_;
    } else if (s->suspendedFrame < frame_) {
      switch (s->wait) {
        case WaitKind::NextFrame:
        case WaitKind::None:
          due = true;
          break;
        case WaitKind::GameSeconds:
          due = time_ + kTimeEpsilon >= s->until;
          break;
        case WaitKind::RealSeconds:
          due = realTime_ + kTimeEpsilon >= s->until;
          break;
        case WaitKind::Condition:
          due = !s->condition || s->condition();
          break;
        case WaitKind::Child:
          due = !s->child || s->child->status != RoutineStatus::Running;
          break;
        case WaitKind::FixedStep:
          break;
      }
    }
    if (due) Resume(s);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const auto& s) { return s->status != RoutineStatus::Running; }),
                  routines_.end());
}

// ---- frame ----

void Engine::RunStarts() {
  std::vector<std::weak_ptr<Component>> list;
  list.swap(pendingStart_);
  std::vector<std::weak_ptr<Component>> keep;
  for (auto& w : list) {
    auto c = w.lock();
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      keep.push_back(w);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(keep);
}

void Engine::RunUpdates() {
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

  input_.BeginFrame();
  if (frameStartHook) frameStartHook();

  fixedAccumulator_ += delta_;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    if (steps++ >= kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;  // a long stall does not replay every missed step
      break;
    }
    ++fixedSteps_;
    if (fixedStepHook) fixedStepHook();
    ResumeWaiting(true);
  }

  if (pointerEventHook) pointerEventHook();
  if (pressHook) pressHook();
  RunStarts();
  RunUpdates();
  ResumeWaiting(false);

  ProcessDestroys();
  ApplyLoads();
  ProcessDestroys();
  Compact();
  if (endOfFrameHook) endOfFrameHook();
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
  if (c->destroyed_) return;
  if (c->enableDelivered_) {
    c->enableDelivered_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  StopRoutinesOf(c);
  c->destroyed_ = true;
  if (GameObject* go = c->owner()) go->Detach(c);
  c->ownerKeep_.reset();
  needsCompact_ = true;
}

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
    auto comps = g->components_;
    for (auto& c : comps) {
      if (c.get() == g->transform()) continue;
      if (c->awoken_ && !c->destroyed_) c->OnDestroy();
      StopRoutinesOf(c.get());
      c->destroyed_ = true;
    }
  }
  for (GameObject* g : subtree) {
    g->destroyed_ = true;
    g->transform()->destroyed_ = true;
  }
  Transform* t = go->transform();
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
  for (auto& g : objects_)
    if (!g->destroyed_ && !g->transform()->parent()) DestroyNow(g.get());
  ProcessDestroys();
  for (auto& s : routines_) Stop(s);
  routines_.clear();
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
  loads_ = later;
  for (auto& l : now) {
    Scene* old = active_;
    for (auto& g : std::vector<std::shared_ptr<GameObject>>(objects_))
      if (!g->destroyed_ && !g->transform()->parent() && g->scene() == old) DestroyNow(g.get());
    ProcessDestroys();
    if (old) old->loaded_ = false;
    Compact();
    scenes_.push_back(std::make_unique<Scene>(l.name));
    active_ = scenes_.back().get();
    builders_[l.name]();
    if (l.op) {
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
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  Engine::Current().RequestLoad(name, op);
  return op;
}
Scene* SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }

// ---- time and random ----

float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
double Time::time() { return Engine::Current().time(); }
double Time::realtimeSinceStartup() { return Engine::Current().realTime(); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }
float Time::timeScale() { return Engine::Current().timeScale; }
void Time::SetTimeScale(float s) { Engine::Current().timeScale = s < 0 ? 0 : s; }

namespace {
std::mt19937_64& Gen() {
  static std::mt19937_64 g(20240601);
  return g;
}
}  // namespace
void Random::Seed(uint64_t seed) { Gen().seed(seed); }
int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi - 1)(Gen());
}
float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1.0f))(Gen());
}
float Random::value() { return Range(0.0f, 1.0f); }
uint64_t Random::NextSeed() { return Gen()(); }
std::mt19937_64& Random::generator() { return Gen(); }

}  // namespace engine
