/*
 * Parses JSON text behind a nesting limit and reads members of a parsed object by type. ParseJson
 * first measures the depth with WithinDepth, then lets nlohmann::json parse and turns its
 * exceptions into an error line. The Json getters look members up through Member, which answers
 * null for a missing one.
 */
#include "platform/storage/json.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {
constexpr int kMaxDepth = 64;

// The depth check runs on the raw text so hostile nesting costs one pass and no allocations.
bool WithinDepth(const std::string& text, std::string* error) {
  // Only depth is judged here. Unbalanced or mismatched brackets, which may even take the count
  // below zero, are left for the parser to reject.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // 64 open brackets pass and the 65th is refused.
      if (++depth > kMaxDepth) {
        if (error)
          *error =
              "nesting deeper than " + std::to_string(kMaxDepth) + " at byte " + std::to_string(i);
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The pointer leads into `object` and is good only while that stays unchanged. A JSON null is
// found like any other value and then fails the getters' type tests.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}
}  // namespace

bool ParseJson(const std::string& text, nlohmann::json& out, std::string* error) {
  if (!WithinDepth(text, error)) return false;
  try {
    // Parsed into a local, so that a throw leaves `out` alone.
    nlohmann::json parsed = nlohmann::json::parse(text);
    out = std::move(parsed);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "unknown error";
  }
  return false;
}

int Json::GetInt(const nlohmann::json& object, std::string_view key, int fallback) {
  const nlohmann::json* v = Member(object, key);
  if (!v) return fallback;
  // Tested first because is_number_integer is true for unsigned values too, and a huge one would
  // turn negative as int64_t. 3000000000 is above 2147483647 and gives the fallback.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    return u <= INT32_MAX ? static_cast<int>(u) : fallback;
  }
  if (v->is_number_integer()) {
    int64_t i = v->get<int64_t>();
    return i >= INT32_MIN && i <= INT32_MAX ? static_cast<int>(i) : fallback;
  }
  return fallback;
}

float Json::GetFloat(const nlohmann::json& object, std::string_view key, float fallback) {
  const nlohmann::json* v = Member(object, key);
  if (!v || !v->is_number()) return fallback;
  double d = v->get<double>();
  // Checked as a double, because casting a value beyond float range, such as 1e39, is undefined.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return fallback;
  return static_cast<float>(d);
}

bool Json::GetBool(const nlohmann::json& object, std::string_view key, bool fallback) {
  const nlohmann::json* v = Member(object, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::string Json::GetString(const nlohmann::json& object, std::string_view key,
                            const std::string& fallback) {
  const nlohmann::json* v = Member(object, key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

}  // namespace engine
