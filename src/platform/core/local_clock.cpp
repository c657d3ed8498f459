/*
 * Reads the device's local date and time, optionally with a fixed date, and converts both to and
 * from fixed-width text. The override lives in one atomic integer that Today and Now consult on
 * each call. The parsers check the shape of the text first, then its digits, then whether the date
 * and time exist.
 */
#include "platform/core/local_clock.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace engine {

namespace {

// The override as yyyymmdd, 0 for none: one word, so any thread may read it.
std::atomic<int32_t> overrideDate{0};

// 2024-02-29 becomes 20240229. A valid year is at least 1, so no valid date packs to 0, the mark
// for no override.
int32_t Pack(const LocalDate& d) { return d.year * 10000 + d.month * 100 + d.day; }
LocalDate Unpack(int32_t v) { return {v / 10000, v / 100 % 100, v % 100}; }

LocalDateTime ReadClock() {
  // Picks up a changed TZ; glibc's localtime_r alone reads the zone only once.
  tzset();
  time_t now = time(nullptr);
  tm local{};
  // tm counts years from 1900 and months from 0, so 124 and 1 mean February 2024.
  localtime_r(&now, &local);
  // A leap second shows as :60; the texts do not carry it.
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
          local.tm_hour,
          local.tm_min,
          local.tm_sec > 59 ? 59 : local.tm_sec};
}

// `count` digits at `at`, or -1.
int Digits(std::string_view text, size_t at, size_t count) {
  // The caller must have checked that the text is long enough; there is no bounds check here.
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

// 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const LocalDate& d) {
  // The month needs no test of its own: outside 1..12 DaysInMonth gives 0, and no day is both at
  // least 1 and at most 0.
  return d.year >= 1 && d.year <= 9999 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

bool IsValidDateTime(const LocalDateTime& t) {
  return IsValidDate(t.date) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 59;
}

LocalDate LocalClock::Today() {
  if (auto fixed = overriddenToday()) return *fixed;
  return ReadClock().date;
}

LocalDateTime LocalClock::Now() {
  LocalDateTime now = ReadClock();
  // Just the date is replaced, so under an override the day does not change at midnight.
  if (auto fixed = overriddenToday()) now.date = *fixed;
  return now;
}

bool LocalClock::OverrideToday(std::optional<LocalDate> date) {
  if (date && !IsValidDate(*date)) return false;
  overrideDate = date ? Pack(*date) : 0;
  return true;
}

std::optional<LocalDate> LocalClock::overriddenToday() {
  // Read once, so the test for 0 and the unpacking see the same value even if another thread
  // changes the override.
  int32_t v = overrideDate;
  if (v == 0) return std::nullopt;
  return Unpack(v);
}

std::string FormatDate(const LocalDate& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string FormatDateTime(const LocalDateTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d", FormatDate(t.date).c_str(), t.hour,
                t.minute, t.second);
  return text;
}

std::optional<LocalDate> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // A field with a non-digit comes back as -1, which IsValidDate rejects in any of the three
  // places.
  LocalDate d{Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)};
  if (!IsValidDate(d)) return std::nullopt;
  return d;
}

std::optional<LocalDateTime> ParseDateTime(std::string_view text) {
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  // ParseDate checks the two dashes; the size test above makes the fixed positions valid to read.
  auto date = ParseDate(text.substr(0, 10));
  if (!date) return std::nullopt;
  LocalDateTime t{*date, Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  if (!IsValidDateTime(t)) return std::nullopt;
  return t;
}

}  // namespace engine
