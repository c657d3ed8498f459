#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "pack_builder.h"

namespace httplib {
class Server;
}

namespace puzzle_assets {

// The game's defaults, answered at /remote-config.json when the pack has no such file.
extern const char* const kDefaultRemoteConfig;

// The local server's port unless told otherwise: a fixed one, because the catalogue links (and
// with them the save slots) carry the server's address.
inline constexpr int kDefaultPort = 47180;

// Answered at this path: {"server": "puzzle-assets", "pack": "<the pack folder, canonical>"}, so
// a starter can tell our server (and which pack it serves) from another program on the port.
inline constexpr const char* kIdentityPath = "/puzzle-assets.json";

// What listens on 127.0.0.1:port.
enum class PortState {
  kFree,          // nothing
  kServingPack,   // our server, serving `pack`
  kOtherPack,     // our server, serving another pack
  kOtherProgram,  // something that does not answer as our server
};
PortState ProbePort(int port, const std::filesystem::path& pack);

// The pack-relative path a request path names, or nothing when it must be refused: not starting
// with '/', empty segments ("//"), "." or "..", backslashes, NUL or other control bytes, ':'.
// Takes the path after percent-decoding (decode first, so %2e%2e and %2F are judged as what they
// mean).
std::optional<std::string> PackRelativePath(const std::string& decodedPath);

// Serves a pack folder on 127.0.0.1 from a background thread: GET and HEAD, 400 for a refused
// path, 404 for a missing file or one whose real location (after symlinks) leaves the pack. A
// missing file that the builder knows is generated before answering.
//
// A connection that sends nothing for kReadTimeoutSeconds is closed, and each connection gets a
// thread of its own up to kMaxConnections (more wait for one), so a few slow clients cannot
// hold every worker while other requests wait. The server only listens on loopback, where every
// client has the same address, so the limit is one for all clients.
class AssetServer {
 public:
  static constexpr int kReadTimeoutSeconds = 2;
  static constexpr int kMaxConnections = 64;

  // builder may be null (no on-demand pictures); it must outlive the server.
  AssetServer(std::filesystem::path pack, PackBuilder* builder);
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and starts answering. Returns the port, or -1.
  int Start(int port);
  void Stop();
  int port() const { return port_; }

 private:
  std::filesystem::path pack_;
  PackBuilder* builder_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace puzzle_assets
