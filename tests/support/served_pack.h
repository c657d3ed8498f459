#pragma once

#include <string>

#include "asset_server.h"
#include "pack_builder.h"

// The asset server on a loopback port with the whole pack listed, its pictures made when first
// asked for, for as long as a test runs.
struct ServedPack {
  explicit ServedPack(const std::string& folder)
      : builder(folder, puzzle_assets::DefaultPackEntries()), server(folder, &builder) {
    port = server.Start(0);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  puzzle_assets::PackBuilder builder;
  puzzle_assets::AssetServer server;
  int port = 0;
};
