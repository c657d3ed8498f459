#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Parses JSON text without throwing. Nesting deeper than 64 arrays or objects is refused before
// parsing, against hostile input. On failure `out` is left as it was and `error` says why.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string* error = nullptr);

// Typed reads of an object's members: a missing member, a wrong type, or a value the type cannot
// hold answers the fallback (so does an `object` that is not an object).
struct Json {
  // Integers within int32 only (no floats, no booleans).
  static int GetInt(const nlohmann::json& object, std::string_view key, int fallback = 0);
  // Any finite number within float range.
  static float GetFloat(const nlohmann::json& object, std::string_view key, float fallback = 0);
  static bool GetBool(const nlohmann::json& object, std::string_view key, bool fallback = false);
  static std::string GetString(const nlohmann::json& object, std::string_view key,
                               const std::string& fallback = "");
};

}  // namespace engine
