#pragma once

#include <string>
#include <vector>

namespace engine {

// Named sorting layers, drawn in the order they were registered ("Default" is 0).
class SortingLayers {
 public:
  static int Register(const std::string& name);  // returns the existing id if known
  static int IdOf(const std::string& name);      // -1 when unknown
  static const std::string& NameOf(int id);
  static int Order(int id);  // draw rank
};

}  // namespace engine
