#include "platform/local_time.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace sky::platform {
namespace {

TEST(LocalTime, DayNumberCountsCalendarDays) {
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
    std::int64_t expected = dayNumber(1899, 12, 31);
    for (int year = 1900; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int days = lengths[month - 1] + (month == 2 && leap(year) ? 1 : 0);
            for (int day = 1; day <= days; ++day) {
                ASSERT_EQ(dayNumber(year, month, day), ++expected) << year << "-" << month << "-" << day;
            }
        }
    }
}

// Runs the body with TZ set, then puts the old zone back.
class LocalTimeZoneTest : public ::testing::Test {
protected:
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_ = [] {
        const char* tz = std::getenv("TZ");
        return tz ? std::optional<std::string>(tz) : std::nullopt;
    }();
};

TEST_F(LocalTimeZoneTest, TimeOfDayCarriesOverMidnightIntoTheNextDayNumber) {
    useZone("UTC0");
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
    useZone("JST-9");
    const terminal::WallTime t = wallTimeAt(std::time_t{15} * 3600, 0);  // 15:00 UTC on the first
    EXPECT_EQ(t.day, 2);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.dayNumber, 1);
}

}  // namespace
}  // namespace sky::platform
