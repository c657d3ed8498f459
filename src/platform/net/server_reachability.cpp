/*
 * Adds the reachability module to an engine once and finds it again; Install ignores the address
 * when the module is already there.
 */
#include "platform/net/server_reachability.h"

#include "platform/core/engine.h"

namespace engine {

ServerReachability& ServerReachability::Install(Engine& engine, std::string baseUrl) {
  if (ServerReachability* there = engine.module<ServerReachability>()) return *there;
  return engine.AddModule<ServerReachability>(std::move(baseUrl));
}

ServerReachability* ServerReachability::Of(Engine& engine) {
  return engine.module<ServerReachability>();
}

}  // namespace engine
