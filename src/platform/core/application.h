#pragma once

#include <string>

namespace engine {

// Application-level switches and paths.
class Application {
 public:
  static int targetFrameRate;
  static bool isHeadless;
  static std::string persistentDataPath;  // set by the host (XDG data folder or --data-dir)
  static std::string cachePath;           // set by the host; empty keeps nothing on the disk
  static std::string assetsPath;          // resources beside the executable
  static void Quit(int code = 0);
  static bool quitRequested();
  static int quitCode();
  // Forgets an earlier Quit (a new Engine starts afresh).
  static void ClearQuit();
};

}  // namespace engine
