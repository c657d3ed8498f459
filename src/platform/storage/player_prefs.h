#pragma once

#include <string>

namespace engine {

// Small stored settings, int or text by key, in "prefs.json" in Application::persistentDataPath.
// Loaded on first use (and again when that folder changes); every change is written at once,
// whole and atomically, so a crash loses nothing. Main thread only.
//
// A key holds one value: setting text over an int replaces it, and GetInt of a text key (or
// GetString of an int key) answers the fallback. Text must be UTF-8; invalid bytes are stored as
// U+FFFD.
//
// A prefs file that does not parse is moved aside (FileSystem::MoveAside) and reported once
// ("[prefs.broken]"), then the prefs start empty. If it cannot be moved, or cannot be read,
// changes stay in memory only rather than overwrite it. A failed write is reported
// ("[prefs.write-failed]") once until a write succeeds again.
class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int fallback = 0);
  static void SetInt(const std::string& key, int value);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes now (changes already do); false when the file could not be written.
  static bool Save();

  // The file in use: Application::persistentDataPath + "/prefs.json".
  static std::string path();
  // Forgets what is loaded, as a new process would; the next call loads the file again.
  static void ResetForTests();
};

}  // namespace engine
