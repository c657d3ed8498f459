/*
 * Checks when engine modules run, how they are found by type, and when they are destroyed.
 * Recorder modules and small components write to one shared log, and each test compares that log
 * with the exact order it expects. Modules take part only in the phases named in their mask, in
 * the order they were added within a phase. The log is declared before the engine in each test,
 * because destructors and OnDestroy still write to it while the engine is torn down.
 */
#include "platform/core/engine_module.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

const char* PhaseName(FramePhase p) {
  switch (p) {
    case FramePhase::FrameStart:
      return "start";
    case FramePhase::FixedStep:
      return "fixed";
    case FramePhase::PointerEvents:
      return "pointer";
    case FramePhase::Presses:
      return "press";
  }
  return "?";
}

// Writes "<tag>:<phase>" for every phase it runs in.
template <int Tag>
struct Recorder : EngineModule {
  // The tag makes each instantiation a separate type, which matters because the engine keeps one
  // module per type.
  Recorder(Log& log, uint32_t mask) : log(log), mask(mask) {}
  ~Recorder() override { log.push_back("T" + std::to_string(Tag) + ":gone"); }
  uint32_t phases() const override { return mask; }
  void Run(FramePhase p) override {
    log.push_back("T" + std::to_string(Tag) + ":" + PhaseName(p));
    if (onRun) onRun(p);
  }
  Log& log;
  uint32_t mask;
  // Runs after the phase is logged, so a test can change the engine from inside that phase.
  std::function<void(FramePhase)> onRun;
};

// Logs its Update, so module phases can be placed against the components'.
struct Updater : Component {
  // Has to be set right after AddComponent, before the first frame calls Update.
  Log* log = nullptr;
  void Update() override { log->push_back("update"); }
};

constexpr uint32_t kAll =
    EngineModule::Bit(FramePhase::FrameStart) | EngineModule::Bit(FramePhase::FixedStep) |
    EngineModule::Bit(FramePhase::PointerEvents) | EngineModule::Bit(FramePhase::Presses);

TEST(EngineModule, RunInFrameOrderAndInTheOrderTheyWereAdded) {
  Log log;
  Engine engine;
  auto& first = engine.AddModule<Recorder<1>>(log, kAll);
  engine.AddModule<Recorder<2>>(
      log, EngineModule::Bit(FramePhase::FrameStart) | EngineModule::Bit(FramePhase::Presses));
  GameObject::Create("u")->AddComponent<Updater>()->log = &log;
  // Looked up by type; adding the same type again keeps the first one.
  EXPECT_EQ(engine.module<Recorder<1>>(), &first);
  // The new arguments are dropped along with the second module: the mask stays kAll, as the phases
  // logged below show.
  EXPECT_EQ(&engine.AddModule<Recorder<1>>(log, 0u), &first);
  EXPECT_EQ(engine.module<Recorder<3>>(), nullptr);

  engine.Frame(0.02, 0.02);  // one fixed step is due
  EXPECT_EQ(log, (Log{"T1:start", "T2:start", "T1:fixed", "T1:pointer", "T1:press", "T2:press",
                      "update"}));
  log.clear();
  // Too little time has built up for another fixed step, so T1:fixed is missing while the other
  // phases still run once.
  engine.Frame(0.01, 0.01);  // none due
  EXPECT_EQ(log, (Log{"T1:start", "T2:start", "T1:pointer", "T1:press", "T2:press", "update"}));
}

TEST(EngineModule, RemovedInsideAPhaseItStopsAtOnceAndGoesAtTheEndOfTheFrame) {
  Log log;
  Engine engine;
  auto& remover = engine.AddModule<Recorder<1>>(log, EngineModule::Bit(FramePhase::FrameStart));
  engine.AddModule<Recorder<2>>(log, kAll);
  remover.onRun = [&](FramePhase) {
    // The first recorder runs before the second in FrameStart, so the second is removed before its
    // turn. No T2 phase is logged although its mask holds all four, only its destruction, which
    // has happened by the time Frame returns.
    engine.RemoveModule<Recorder<2>>();
    EXPECT_EQ(engine.module<Recorder<2>>(), nullptr);  // gone for lookups at once
  };
  engine.Frame(0.02, 0.02);
  EXPECT_EQ(log, (Log{"T1:start", "T2:gone"}));

  log.clear();
  engine.RemoveModule<Recorder<1>>();  // outside a frame: destroyed now
  EXPECT_EQ(log, (Log{"T1:gone"}));
  // With both modules gone, a further frame adds nothing to the log.
  engine.Frame(0.02, 0.02);
  EXPECT_EQ(log, (Log{"T1:gone"}));
}

// Reads its module from OnDestroy, as a collider leaving its world does.
struct ModuleUser : Component {
  Log* log = nullptr;
  void OnDestroy() override {
    log->push_back(Engine::Current().module<Recorder<1>>() ? "destroyed, module there"
                                                           : "destroyed, module gone");
  }
};

TEST(EngineModule, OutliveTheSceneObjectsAndGoNewestFirst) {
  Log log;
  {
    // The inner scope destroys the engine before the log is compared. A mask of 0 means the
    // modules run in no phase, so the log holds only the teardown: the object first, then the
    // modules in reverse order of adding.
    Engine engine;
    engine.AddModule<Recorder<1>>(log, 0u);
    engine.AddModule<Recorder<2>>(log, 0u);
    GameObject::Create("user")->AddComponent<ModuleUser>()->log = &log;
  }
  EXPECT_EQ(log, (Log{"destroyed, module there", "T2:gone", "T1:gone"}));
}

}  // namespace
}  // namespace engine
