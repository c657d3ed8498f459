/*
 * Splits a system clock time into whole seconds, for gmtime_r, and a millisecond rest, then prints
 * both as UTC text.
 */
#include "platform/services/utc_time.h"

#include <time.h>

#include <cstdio>

namespace engine {

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  long long secs = ms / 1000, rest = ms % 1000;
  // For -1 ms, secs 0 and rest -1 become -1 and 999: 1969-12-31T23:59:59.999Z.
  if (rest < 0) {  // before 1970: floor, not truncate
    rest += 1000;
    --secs;
  }
  time_t t = static_cast<time_t>(secs);
  tm utc{};
  gmtime_r(&t, &utc);
  char text[128];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, rest);
  return text;
}

}  // namespace engine
