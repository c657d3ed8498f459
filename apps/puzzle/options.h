#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/local_clock.h"
#include "platform/services/ad_network.h"

// The game's command line.
struct Options {
  bool help = false;
  bool headless = false;
  bool realtime = false;                        // headless frames paced to 1/60 s of wall time
  int screenWidth = 1080, screenHeight = 2400;  // headless screen
  long frames = -1;                             // run this many frames, then exit 0
  unsigned long long seed = 1;
  bool seedGiven = false;
  int rows = 0;  // start "Gameplay" directly with a hand-off of that many per side
  bool rotate = false;
  std::string scene;       // --scene: the scene to start in (default: as --rows and --link say)
  bool assembled = false;  // with --scene MeshDemo: the pieces put together
  std::string dataDir;
  std::string assetServer;
  std::string inputScript;
  std::string dumpState;
  std::string screenshot;
  bool autoplay = false;
  bool autoplayMerge = false;  // --autoplay=merge
  std::string remoteConfig;
  std::string link;  // a catalogue link to play (its full-size picture is downloaded)
  bool resume = false;
  engine::AdSettings ads;  // --ads, over the defaults
  // --date: the day the game takes for today (none: the device's)
  std::optional<engine::LocalDate> date;
};

// Parses argv; on a wrong argument returns nullopt and sets *error to one clear line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string UsageText();
