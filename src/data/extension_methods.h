#pragma once

#include <string>

class ExtensionMethods {
 public:
  // The full-size picture of a thumbnail link: "-Thumbnail" removed wherever it appears, so the
  // thumbnail folder becomes the full-size one and the file name stays.
  static std::string ToLink1280x1280(const std::string& link);
};
