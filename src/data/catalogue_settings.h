#pragma once

#include <string>

// Where the catalogue's links point: the host the catalogue was written for, and the asset server
// the game downloads from (its base address ends with "/").
struct CatalogueSettings {
  static constexpr const char* SOURCE_HOST_PREFIX =
      "https://pictures.quarnival-catalogue.example/puzzles/";
  static constexpr const char* DEFAULT_ASSET_SERVER = "http://127.0.0.1:8765/";
  // From the command line (--asset-server); the default without one.
  static std::string& AssetServer();
};
