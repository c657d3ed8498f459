/*
 * Keeps int and text settings in a map in memory and mirrors them to one JSON file. Reads and
 * changes go through Loaded, which calls Load on first use or when the data folder has changed. A
 * change goes into the map first and Write then stores the whole map, so a failed write still
 * leaves the new value readable. All of it shares one static Prefs that has no lock.
 */
#include "platform/storage/player_prefs.h"

#include <cstdint>
#include <map>
#include <variant>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/storage/file_system.h"
#include "platform/storage/json.h"

namespace engine {

namespace {

using Value = std::variant<int, std::string>;

struct Prefs {
  bool loaded = false;
  std::string folder;
  std::map<std::string, Value> values;
  bool writable = true;  // false when writing would overwrite a file we could not take in
  bool writeFailureReported = false;
};

Prefs& State() {
  // Built on the first call, so it does not depend on the order in which static objects are set
  // up.
  static Prefs prefs;
  return prefs;
}

std::string FileIn(const std::string& folder) { return folder + "/prefs.json"; }

// Floats and booleans fail both type tests. Load needs this check before it narrows to int.
bool FitsInt32(const nlohmann::json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= INT32_MAX;
  if (!v.is_number_integer()) return false;
  int64_t i = v.get<int64_t>();
  return i >= INT32_MIN && i <= INT32_MAX;
}

void Load() {
  Prefs& p = State();
  // A full reset, so that no values or flags of a former folder carry over. `loaded` is set before
  // the file is read, so a failed load is not repeated by each later call.
  p = Prefs{};
  p.loaded = true;
  p.folder = Application::persistentDataPath;
  const std::string file = FileIn(p.folder);
  // No file is a normal start: the prefs are empty and writable, and the first Write creates it.
  if (!FileSystem::Exists(file)) return;

  std::string text, error;
  if (!FileSystem::ReadFile(file, text, &error)) {
    p.writable = false;
    Debug::LogError("[prefs.unreadable] " + error + "; prefs start empty and are not saved");
    return;
  }
  nlohmann::json doc;
  // A document such as [1,2] parses but has no keys, so it is given an error and treated like
  // broken text.
  if (ParseJson(text, doc, &error) && !doc.is_object()) error = "not a JSON object";
  if (!error.empty()) {
    std::string moveError;
    // After a successful move the name is free, so `writable` stays true and the next change makes
    // a new file.
    std::string moved = FileSystem::MoveAside(file, &moveError);
    if (moved.empty()) {
      p.writable = false;
      Debug::LogError("[prefs.broken] " + file + " does not parse (" + error +
                      ") and could not be moved aside (" + moveError +
                      "); prefs start empty and are not saved");
    } else {
      Debug::LogError("[prefs.broken] " + file + " does not parse (" + error + "); kept as " +
                      moved + ", prefs start empty");
    }
    return;
  }
  for (const auto& [key, v] : doc.items()) {
    if (v.is_string()) {
      p.values[key] = v.get<std::string>();
    } else if (FitsInt32(v)) {
      p.values[key] = static_cast<int>(v.get<int64_t>());
    } else {
      // A dropped entry is not in the map, so the next successful Write leaves it out of the file
      // as well.
      Debug::LogWarning("[prefs.skipped] \"" + key + "\" in " + file +
                        " is neither an int nor text; dropped");
    }
  }
}

Prefs& Loaded() {
  Prefs& p = State();
  if (!p.loaded || p.folder != Application::persistentDataPath) Load();
  return p;
}

bool Write(Prefs& p) {
  if (!p.writable) return false;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, v] : p.values) {
    if (const int* i = std::get_if<int>(&v)) {
      doc[key] = *i;
    } else {
      doc[key] = std::get<std::string>(v);
    }
  }
  // The replace handler matters: by default dump throws on text that is not valid UTF-8.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::string file = FileIn(p.folder);
  std::string error;
  if (FileSystem::EnsureDirectory(p.folder, &error) &&
      FileSystem::WriteFileAtomic(file, text, &error)) {
    p.writeFailureReported = false;
    return true;
  }
  if (!p.writeFailureReported) {
    p.writeFailureReported = true;
    Debug::LogError("[prefs.write-failed] " + error + "; the change is kept in memory");
  }
  return false;
}

void Set(const std::string& key, Value value) {
  Prefs& p = Loaded();
  auto it = p.values.find(key);
  // The comparison covers the type too, so text "1" over int 1 counts as a change. After a failed
  // write, setting the same value again stops here; Save or another change tries the disk again.
  if (it != p.values.end() && it->second == value) return;  // no disk churn for no change
  p.values[key] = std::move(value);
  Write(p);
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int fallback) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  // get_if gives null when the key holds text, which leads to the fallback.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
  const auto& values = Loaded().values;
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
  Prefs& p = Loaded();
  // An absent key changes nothing, so the file is not written.
  if (p.values.erase(key) > 0) Write(p);
}

void PlayerPrefs::DeleteAll() {
  Prefs& p = Loaded();
  if (p.values.empty()) return;
  p.values.clear();
  Write(p);
}

bool PlayerPrefs::Save() { return Write(Loaded()); }

// Built from the current folder without loading anything.
std::string PlayerPrefs::path() { return FileIn(Application::persistentDataPath); }

// The file stays as it is; only the memory is cleared.
void PlayerPrefs::ResetForTests() { State() = Prefs{}; }

}  // namespace engine
