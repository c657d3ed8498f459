#pragma once

#include <string>

namespace engine {

// Read-only game data under Application::assetsPath. Names are relative, '/'-separated paths;
// a name that is empty, absolute, or holds a ".." part or a backslash is refused
// ("[resources.bad-name]"), so no name reaches outside the assets folder.
class Resources {
 public:
  // The file "<assetsPath>/<name>", or with ".txt" or ".json" appended when the bare name is not
  // a file. A missing resource is reported ("[resources.missing]"); `out` is left as it was.
  static bool LoadText(const std::string& name, std::string& out);
  // Where that file is, under the same rules (other loaders: fonts, sounds, pictures); "" when
  // refused or missing, without a report.
  static std::string Locate(const std::string& name);
};

}  // namespace engine
