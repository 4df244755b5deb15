/*
 * Checks the conversion of a Unix time into local calendar fields and a day number. The plain
 * tests compare dayNumber with known dates and with a day-by-day walk through two centuries. The
 * fixture tests choose a time zone first, because wallTimeAt answers for the zone the process is
 * in. The last test takes wallTimeAt as the reference for a LocalTimes object that is asked again
 * and again.
 */
#include "platform/local_time.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>
#include <tuple>

namespace sky::platform {
namespace {

TEST(LocalTime, DayNumberCountsCalendarDays) {
    // Day 0 is 1970-01-01 and earlier days are negative. 1900 and 2100 have no 29 February and
    // 2000 has one, which is why 2000-02-29 is 11016 and the next day 11017.
    const struct {
        int year, month, day;
        std::int64_t number;
    } cases[] = {
        {1970, 1, 1, 0},     {1970, 1, 2, 1},      {1969, 12, 31, -1},    {2000, 2, 29, 11016},
        {2000, 3, 1, 11017}, {1900, 3, 1, -25508}, {2024, 12, 31, 20088}, {2100, 3, 1, 47541},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.number) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(LocalTime, EveryDayFollowsTheDayBefore) {
    const auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The day before the loop begins, so the first ++expected stands for 1900-01-01.
    std::int64_t expected = dayNumber(1899, 12, 31);
    for (int year = 1900; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int days = lengths[month - 1] + (month == 2 && leap(year) ? 1 : 0);
            for (int day = 1; day <= days; ++day) {
                // ASSERT stops at the first wrong day; one lasting shift would otherwise be
                // reported for some 73,000 days.
                ASSERT_EQ(dayNumber(year, month, day), ++expected) << year << "-" << month << "-" << day;
            }
        }
    }
}

// Runs the body with TZ set, then puts the old zone back.
class LocalTimeZoneTest : public ::testing::Test {
protected:
    // tzset makes the C library take up the new value; localtime_r is not required to look at TZ
    // again by itself.
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            // No TZ at all means the system's own zone, so a variable that was absent must be
            // removed, not set to something.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Runs when the fixture is built, before a test can call useZone. The text is copied because a
    // later setenv may invalidate the pointer from getenv.
    std::optional<std::string> saved_ = [] {
        const char* tz = std::getenv("TZ");
        return tz ? std::optional<std::string>(tz) : std::nullopt;
    }();
};

TEST_F(LocalTimeZoneTest, TimeOfDayCarriesOverMidnightIntoTheNextDayNumber) {
    useZone("UTC0");
    // The last second of day 0. The 999'999'999 nanoseconds are cut to 999 milliseconds, not
    // rounded up into the next second.
    const terminal::WallTime before = wallTimeAt(86'399, 999'999'999);
    EXPECT_EQ(before.year, 1970);
    EXPECT_EQ(before.day, 1);
    EXPECT_EQ(before.hour, 23);
    EXPECT_EQ(before.minute, 59);
    EXPECT_EQ(before.second, 59);
    EXPECT_EQ(before.millisecond, 999);
    EXPECT_EQ(before.dayNumber, 0);

    const terminal::WallTime after = wallTimeAt(86'400, 0);
    EXPECT_EQ(after.day, 2);
    EXPECT_EQ(after.hour, 0);
    EXPECT_EQ(after.millisecond, 0);
    EXPECT_EQ(after.dayNumber, 1);

    // 2000-02-29 23:59:59 UTC, then the first of March.
    EXPECT_EQ(wallTimeAt(951'868'799, 0).dayNumber, 11016);
    EXPECT_EQ(wallTimeAt(951'868'800, 0).month, 3);
    EXPECT_EQ(wallTimeAt(951'868'800, 0).dayNumber, 11017);
}

TEST_F(LocalTimeZoneTest, TheLocalDateCountsNotTheUniversalOne) {
    // In a POSIX zone string the offset counts westward, so -9 lies nine hours east of UTC: 15:00
    // becomes 00:00 on the second, day number 1.
    useZone("JST-9");
    const terminal::WallTime t = wallTimeAt(std::time_t{15} * 3600, 0);  // 15:00 UTC on the first
    EXPECT_EQ(t.day, 2);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.dayNumber, 1);
}

TEST_F(LocalTimeZoneTest, TimesReadOneAfterAnotherAreThoseOfTheZoneRules) {
    // Across a minute, an hour, a change to summer time and back, midnight,
    // and a clock set back.
    useZone("Europe/Berlin");
    const std::time_t springForward = 1'711'846'800;  // 2024-03-31 01:00 UTC
    const std::time_t fallBack = 1'729'990'800;       // 2024-10-27 01:00 UTC
    const std::time_t midnight = 1'735'686'000;       // 2025-01-01 00:00 local
    // One object goes through all the loops, so it also meets jumps backwards: each new step
    // starts again 125 seconds before the change.
    LocalTimes times;
    for (const std::time_t start : {springForward, fallBack, midnight}) {
        // 59 and 61 land in a new minute almost every time, with the seconds one lower or one
        // higher than before.
        for (const std::time_t step : {1, 7, 59, 61}) {
            for (std::time_t t = start - 125; t < start + 125; t += step) {
                const terminal::WallTime got = times.at(t, 250'000'000);
                const terminal::WallTime want = wallTimeAt(t, 250'000'000);
                ASSERT_EQ(std::tie(got.year, got.month, got.day, got.hour, got.minute, got.second,
                                   got.millisecond, got.dayNumber),
                          std::tie(want.year, want.month, want.day, want.hour, want.minute, want.second,
                                   want.millisecond, want.dayNumber))
                    << t << " by " << step;
            }
        }
    }
    // The last reading was about two minutes past midnight. This one goes back to 23:00 on
    // 2024-12-31, so hour, day and year all have to turn back.
    const terminal::WallTime back = times.at(midnight - 3600, 0);
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.dayNumber, wallTimeAt(midnight - 3600, 0).dayNumber);
}

}  // namespace
}  // namespace sky::platform
