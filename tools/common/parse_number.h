#pragma once

#include <cstdlib>
#include <string>

// A whole decimal number within [lo, hi], as the command-line tools take their arguments.
inline bool ParseNumber(const std::string& text, long long lo, long long hi, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && value >= lo && value <= hi;
}
