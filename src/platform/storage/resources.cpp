/*
 * Turns a resource name into a file under Application::assetsPath and loads its text. Locate and
 * LoadText both pass the name through SafeName before Find builds a path from it; Find does no
 * such check itself. On failure Locate just answers "", while LoadText logs the reason.
 */
#include "platform/storage/resources.h"

#include <sys/stat.h>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/storage/file_system.h"

namespace engine {

namespace {

bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  // A zero byte would end the path early in c_str(), so the file opened would not be the one
  // named.
  if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Only a whole part counts: "a/../b" is refused, "a..b" passes.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Find(const std::string& name) {
  const std::string base = Application::assetsPath + "/" + name;
  // The exact name wins, then .txt, then .json. A folder does not count as a file, so "levels" can
  // still find levels.json beside a folder of that name.
  for (const char* ext : {"", ".txt", ".json"})
    if (IsFile(base + ext)) return base + ext;
  return "";
}

}  // namespace

std::string Resources::Locate(const std::string& name) { return SafeName(name) ? Find(name) : ""; }

bool Resources::LoadText(const std::string& name, std::string& out) {
  if (!SafeName(name)) {
    Debug::LogError("[resources.bad-name] refused resource name \"" + name +
                    "\": names are relative, with no \"..\" and no backslash");
    return false;
  }
  const std::string file = Find(name);
  std::string error;
  if (file.empty()) {
    Debug::LogWarning("[resources.missing] no resource \"" + name + "\" (also tried .txt and " +
                      ".json) in " + Application::assetsPath);
    return false;
  }
  if (!FileSystem::ReadFile(file, out, &error)) {
    Debug::LogError("[resources.missing] " + error);
    return false;
  }
  return true;
}

}  // namespace engine
