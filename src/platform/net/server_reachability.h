#pragma once

#include <string>

#include "platform/core/engine_module.h"
#include "platform/net/network_reachability.h"

namespace engine {

class Engine;

// The engine's one view of being online: whether the game's server answers. Everything that asks
// "is there a network?" (advert loads, the refusal of an advert while offline) shares its probe
// and its answer, so they never disagree. The engine owns it; it runs in no phase.
class ServerReachability : public EngineModule {
 public:
  // The engine's module, added on first use for `baseUrl` (later calls keep the first).
  static ServerReachability& Install(Engine& engine, std::string baseUrl);
  static ServerReachability* Of(Engine& engine);

  explicit ServerReachability(std::string baseUrl) : probe_(std::move(baseUrl)) {}
  NetworkReachability& probe() { return probe_; }

  uint32_t phases() const override { return 0; }
  void Run(FramePhase) override {}

 private:
  NetworkReachability probe_;
};

}  // namespace engine
