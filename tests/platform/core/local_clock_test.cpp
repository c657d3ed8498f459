/*
 * Checks the local date and time, the override that pins today's date, and the conversion of dates
 * to and from text. The clock tests change the process-wide TZ variable and the override, so each
 * begins with a ClockState that puts both back when it leaves. The text tests need no clock: they
 * format and parse fixed values, then go through near misses that must be refused.
 */
#include "platform/core/local_clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

// Puts TZ back (and the override off) whatever a test did.
struct ClockState {
  // Empty means TZ was not set, which the destructor restores by unsetting it. The text is copied
  // because a later setenv may invalidate the pointer from getenv.
  std::optional<std::string> tz;
  ClockState() {
    if (const char* v = std::getenv("TZ")) tz = v;
  }
  ~ClockState() {
    LocalClock::OverrideToday(std::nullopt);
    if (tz)
      setenv("TZ", tz->c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library take up the restored zone at once.
    tzset();
  }
};

TEST(LocalClock, TodayIsTheDateInTheDevicesTimeZone) {
  ClockState restore;
  // 26 hours apart: whatever the instant, the two zones are on different days.
  setenv("TZ", "EAST-14", 1);
  // In a POSIX TZ string the sign counts westward, so EAST-14 is 14 hours ahead of UTC and WEST+12
  // is 12 behind. At 11:00 UTC on the 10th it is 01:00 on the 11th in the east and 23:00 on the
  // 9th in the west.
  LocalDate east = LocalClock::Today();
  setenv("TZ", "WEST+12", 1);
  LocalDate west = LocalClock::Today();
  EXPECT_GT(east, west) << FormatDate(east) << " / " << FormatDate(west);
  EXPECT_TRUE(IsValidDate(east));
  EXPECT_EQ(LocalClock::Now().date, west);
}

TEST(LocalClock, TheOverrideFixesTheDateButNotTheTimeOfDay) {
  ClockState restore;
  setenv("TZ", "UTC0", 1);
  EXPECT_TRUE(LocalClock::OverrideToday(LocalDate{2024, 2, 29}));
  EXPECT_EQ(LocalClock::Today(), (LocalDate{2024, 2, 29}));
  EXPECT_EQ(LocalClock::Now().date, (LocalDate{2024, 2, 29}));
  time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  LocalDateTime clock = LocalClock::Now();
  // The same second of the day, give or take one that turned (across midnight too).
  int got = clock.hour * 3600 + clock.minute * 60 + clock.second;
  int want = utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec;
  // If midnight falls between the two readings, 23:59:59 against 00:00:00 gives 86399 seconds,
  // which the second half of the check accepts.
  int apart = std::abs(got - want);
  EXPECT_TRUE(apart <= 2 || apart >= 24 * 3600 - 2) << got << " / " << want;

  // A day that does not exist is refused and the override stays.
  EXPECT_FALSE(LocalClock::OverrideToday(LocalDate{2023, 2, 29}));
  EXPECT_EQ(LocalClock::Today(), (LocalDate{2024, 2, 29}));

  EXPECT_TRUE(LocalClock::OverrideToday(std::nullopt));
  EXPECT_FALSE(LocalClock::overriddenToday());
  LocalDate today = LocalClock::Today();
  now = time(nullptr);
  gmtime_r(&now, &utc);
  // A tm counts years from 1900 and months from 0, hence the two additions.
  EXPECT_EQ(today, (LocalDate{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday}));
}

TEST(LocalClock, LeapYears) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{2024, true}, {2023, false}, {1900, false}, {2000, true}, {2100, false}};
  // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 divides by 400 and
  // is a leap year.
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
    EXPECT_EQ(IsValidDate({c.year, 2, 29}), c.leap) << c.year;
  }
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(LocalDateText, FormatsAndParsesBack) {
  const LocalDateTime times[] = {
      {{2024, 2, 29}, 23, 59, 59}, {{1, 1, 1}, 0, 0, 0}, {{9999, 12, 31}, 7, 5, 9}};
  for (const LocalDateTime& t : times) {
    std::string text = FormatDateTime(t);
    // Ten characters of date, the T and eight of time. The year 1 keeps this width only because it
    // is padded to 0001.
    ASSERT_EQ(text.size(), 19u) << text;
    EXPECT_EQ(ParseDateTime(text), t) << text;
    EXPECT_EQ(ParseDate(FormatDate(t.date)), t.date) << text;
  }
  EXPECT_EQ(FormatDateTime({{2024, 3, 7}, 8, 5, 1}), "2024-03-07T08:05:01");
  EXPECT_EQ(FormatDate({987, 10, 2}), "0987-10-02");
}

TEST(LocalDateText, RefusesWhatIsNotARealDateTimeInThatForm) {
  // Many of these have the right 19 characters, so length alone cannot reject them. The ones with
  // a sign, such as "+024" and "-1", would get past a lenient number parser.
  const char* bad[] = {
      "",
      "2024-02-29 12:00:00",   // a space for the T
      "2024-02-29t12:00:00",   // lower-case t
      "2024-02-29T12:00",      // no seconds
      "2024-02-29T12:00:00Z",  // a zone
      "2024-02-29T12:00:00.5",
      " 2024-02-29T12:00:00",
      "2023-02-29T12:00:00",  // no leap day that year
      "1900-02-29T12:00:00",
      "2024-04-31T12:00:00",
      "2024-13-01T12:00:00",
      "2024-00-10T12:00:00",
      "2024-01-00T12:00:00",
      "0000-01-01T00:00:00",
      "2024-01-01T24:00:00",
      "2024-01-01T23:60:00",
      "2024-01-01T23:59:60",
      "2024-1-01T023:59:59",  // right length, fields shifted
      "+024-01-01T12:00:00",
      "2024-01-01T-1:00:00",
      "2024/01/01T12:00:00",
      "abcd-ef-ghTij:kl:mn",
  };
  for (const char* text : bad) EXPECT_FALSE(ParseDateTime(text)) << '"' << text << '"';
  const char* badDates[] = {"2024-2-29", "2023-02-29", "2024-02-29T", "20240229", "2024-02-3x"};
  for (const char* text : badDates) EXPECT_FALSE(ParseDate(text)) << '"' << text << '"';
  EXPECT_EQ(ParseDate("2000-02-29"), (LocalDate{2000, 2, 29}));
}

}  // namespace
}  // namespace engine
