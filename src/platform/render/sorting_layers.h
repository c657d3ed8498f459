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
  static int Order(int id);  // draw rank: lower ranks are drawn first
  // Registers any missing names and sets the draw ranks to the order given; layers not named
  // keep their ranks after these.
  static void SetDrawOrder(const std::vector<std::string>& names);

  // The engine's layer for what is drawn over every scene (toasts, adverts): ranked after every
  // other layer, whatever the draw order says.
  static constexpr const char* kOverlayName = "Overlay";
  static int Overlay() { return Register(kOverlayName); }
};

}  // namespace engine
