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

// The pack-relative path a request path names, or nothing when it must be refused: not starting
// with '/', empty segments ("//"), "." or "..", backslashes, NUL or other control bytes, ':'.
// Takes the path after percent-decoding (decode first, so %2e%2e and %2F are judged as what they
// mean).
std::optional<std::string> PackRelativePath(const std::string& decodedPath);

// Serves a pack folder on 127.0.0.1 from a background thread: GET and HEAD, 400 for a refused
// path, 404 for a missing file or one whose real location (after symlinks) leaves the pack. A
// missing file that the builder knows is generated before answering.
class AssetServer {
 public:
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
