/*
 * Reads one JSON value as an integer, a double, a boolean or text without failing on a mismatched
 * kind. Each read tests the kinds it can convert and ends in a neutral answer for the rest. Text
 * goes through strict parsers that must consume the whole string, and doubles become integers
 * through one clamp.
 */
#include "platform/services/config_value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/enum_names.h"

namespace engine {

namespace {
constexpr auto kValueSourceNames = MakeEnumNames<ValueSource>({{ValueSource::Static, "static"},
                                                               {ValueSource::Default, "default"},
                                                               {ValueSource::Remote, "remote"}},
                                                              "static");
}  // namespace

const char* ValueSourceName(ValueSource source) { return kValueSourceNames(source); }

namespace {
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

// Casting a NaN or an out-of-range double to int64_t is undefined, so both are settled before the
// cast. -2.7 gives -2, 1e30 gives kLongMax.
int64_t ClampToLong(double d) {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  // 2^63 is exact as a double; anything at or past it does not fit.
  if (d >= 9223372036854775808.0) return kLongMax;
  // Strictly less, since -2^63 itself fits in an int64_t.
  if (d < -9223372036854775808.0) return kLongMin;
  return static_cast<int64_t>(d);
}

bool ParseLong(const std::string& s, int64_t& out) {
  // strtoll would skip leading blanks, so " 5" has to be refused here.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // Trailing characters refuse the text: "12px" stops after two characters of four.
  if (end != s.c_str() + s.size()) return false;
  out = v;  // strtoll clamps to the range on overflow, as the numbers do
  return true;
}

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}
}  // namespace

int64_t ConfigValue::LongValue() const {
  // Must come before the signed test: is_number_integer() is also true for unsigned values, and
  // one above kLongMax would wrap negative there.
  if (data.is_number_unsigned()) {
    auto u = data.get<uint64_t>();
    return u > static_cast<uint64_t>(kLongMax) ? kLongMax : static_cast<int64_t>(u);
  }
  if (data.is_number_integer()) return data.get<int64_t>();
  if (data.is_number_float()) return ClampToLong(data.get<double>());
  if (data.is_boolean()) return data.get<bool>() ? 1 : 0;
  if (data.is_string()) {
    const auto& s = data.get_ref<const std::string&>();
    int64_t v = 0;
    // Integers are tried first, as a double loses exact digits beyond 2^53. "1.5e3" stops at the
    // dot here, then reads as 1500 through ParseDouble.
    if (ParseLong(s, v)) return v;
    double d = 0;
    if (ParseDouble(s, d)) return ClampToLong(d);
  }
  return 0;
}

double ConfigValue::DoubleValue() const {
  if (data.is_number()) return data.get<double>();
  if (data.is_boolean()) return data.get<bool>() ? 1.0 : 0.0;
  if (data.is_string()) {
    double d = 0;
    if (ParseDouble(data.get_ref<const std::string&>(), d)) return d;
  }
  return 0.0;
}

bool ConfigValue::BooleanValue() const {
  if (data.is_boolean()) return data.get<bool>();
  if (data.is_number()) return data.get<double>() != 0.0;
  if (data.is_string()) {
    std::string s = data.get<std::string>();
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which bytes of non-ASCII text can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s == "true" || s == "1" || s == "yes" || s == "y" || s == "on";
  }
  return false;
}

std::string ConfigValue::StringValue() const {
  if (data.is_string()) return data.get<std::string>();
  // dump() would give the word "null".
  if (data.is_null()) return "";
  return data.dump();
}

}  // namespace engine
