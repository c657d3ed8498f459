#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A calendar day as the player's wall calendar shows it: no time zone, no time of day.
struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  auto operator<=>(const LocalDate&) const = default;
};

// A date with the wall clock's time of day, to the second.
struct LocalDateTime {
  LocalDate date;
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  auto operator<=>(const LocalDateTime&) const = default;
};

bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// A real day of the years 1 to 9999 (what the texts below can carry).
bool IsValidDate(const LocalDate& date);
bool IsValidDateTime(const LocalDateTime& time);

// The device's calendar, in its own time zone. Daily rewards and calendars ask it for "today".
// A process-wide override (the game's --date) fixes the date for tests and scripted runs; the
// time of day keeps coming from the clock.
class LocalClock {
 public:
  static LocalDate Today();
  static LocalDateTime Now();
  // Null goes back to the device's date. False (and no change) for a date that does not exist.
  static bool OverrideToday(std::optional<LocalDate> date);
  static std::optional<LocalDate> overriddenToday();
};

// Culture-free texts for storing dates: "2024-02-29" and "2024-02-29T23:05:09" (ISO 8601, local
// time, no zone). The parsers take exactly that form, with a real date and time, or nothing.
std::string FormatDate(const LocalDate& date);
std::optional<LocalDate> ParseDate(std::string_view text);
std::string FormatDateTime(const LocalDateTime& time);
std::optional<LocalDateTime> ParseDateTime(std::string_view text);

}  // namespace engine
