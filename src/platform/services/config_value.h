#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Where a remote-configuration value came from. Static: the key has neither an active remote
// value nor a default, and the reads answer 0, 0.0, false and "".
enum class ValueSource { Static, Default, Remote };
const char* ValueSourceName(ValueSource source);

// One key's value as the remote configuration holds it (raw JSON), with lenient typed reads:
// a read never fails, a value it cannot take answers 0, 0.0, false or "".
struct ConfigValue {
  nlohmann::json data;
  ValueSource source = ValueSource::Static;

  // Integers as they are (beyond int64 clamped to its range), other numbers truncated toward
  // zero and clamped, decimal text, booleans as 0 or 1.
  int64_t LongValue() const;
  // Numbers, decimal text, booleans as 0 or 1.
  double DoubleValue() const;
  // Booleans; numbers other than 0; text "true", "1", "yes", "y" or "on" in any case.
  bool BooleanValue() const;
  // Text as it is; anything else as its JSON text ("10", "true"); nothing as "".
  std::string StringValue() const;
};

}  // namespace engine
