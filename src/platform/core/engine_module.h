#pragma once

#include <cstdint>

namespace engine {

// The phases of the frame that a module can take part in, in frame order (engine.h).
enum class FramePhase : uint8_t {
  FrameStart,     // right after input: results handed over by worker threads
  FixedStep,      // each fixed step, before the routines waiting for it
  PointerEvents,  // UI enter / exit / down / up
  Presses,        // collider OnMouseDown / OnMouseUp
};
inline constexpr int kFramePhaseCount = 4;

// A part of the engine that the frame loop drives (physics, the UI event system, the main-thread
// queue). The Engine owns its modules (Engine::AddModule) and calls each one's Run in every phase
// it names, modules of one phase in the order they were added. A module goes when it is removed
// or when its Engine goes, after Shutdown, so the scene objects leave while it still exists.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  EngineModule() = default;
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  // The phases this module runs in; asked once, when it is added.
  virtual uint32_t phases() const = 0;
  virtual void Run(FramePhase phase) = 0;

  static constexpr uint32_t Bit(FramePhase p) { return 1u << static_cast<int>(p); }
};

}  // namespace engine
