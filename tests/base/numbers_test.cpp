/*
 * Pins down how text becomes a number, how that number is narrowed to a 16- or 32-bit field, and
 * how a field is added to and printed. Most tests walk a table of inputs and expected results,
 * streaming the input into the failure message where the value alone would not identify the row.
 * Parsing yields a double, which the parsing tests pass on to the rounding conversions, so
 * saturation is checked both end to end and by itself.
 */
#include "base/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace sky {
namespace {

// Leading spaces are skipped but a leading tab is not, so "\t5" gives 0. An exponent is not read
// either: "1e3" stops at the e and gives 1.
TEST(NumericValue, ReadsTheLeadingNumberOnly) {
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"", 0},    {"42", 42}, {"   42", 42}, {" 30", 30},    {"42abc", 42}, {"12 34", 12},
        {"abc", 0}, {"-7", -7}, {"+5", 5},     {"3.75", 3.75}, {".5", 0.5},   {"-2.5x", -2.5},
        {"-", 0},   {".", 0},   {"x5", 0},     {"\t5", 0},     {"1e3", 1},    {"007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << '"' << c.text << '"';
    }
}

// 5000 digits exceed a double's range, so accumulating them can reach infinity, and dividing
// infinity by an infinite scale would give NaN. NaN is checked separately because toInt16 would
// turn it into a plain 0.
TEST(NumericValue, HugeDigitStringsSaturateAndNeverGiveNaN) {
    const std::string nines(5000, '9');
    struct Case {
        std::string text;
        std::int16_t asInt16;
    };
    const Case cases[] = {
        {nines, 32767},    {"-" + nines, -32768},     {nines + "." + nines, 32767},
        {"0." + nines, 1}, {"-0." + nines + "x", -1},
    };
    for (const Case& c : cases) {
        const double value = numericValue(c.text);
        EXPECT_FALSE(std::isnan(value)) << c.text.substr(0, 4);
        EXPECT_EQ(toInt16(value), c.asInt16) << c.text.substr(0, 4);
    }
    EXPECT_EQ(toInt32(numericValue(nines)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toInt32(numericValue("-" + nines)), std::numeric_limits<std::int32_t>::min());
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        std::int16_t rounded;
    };
    const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},         {3.5, 4},          {-0.5, 0},
                          {-1.5, -2}, {-2.5, -2}, {2.4999, 2},      {2.5001, 3},       {-2.5001, -3},
                          {7, 7},     {-7, -7},   {32766.5, 32766}, {-32767.5, -32768}};
    for (const Case& c : cases) {
        EXPECT_EQ(toInt16(c.value), c.rounded) << c.value;
        EXPECT_EQ(toInt32(c.value), c.rounded) << c.value;
    }
    EXPECT_EQ(toInt32(2147483646.5), 2147483646);
}

TEST(Rounding, SaturatesAtTheFieldsRangeAndTakesNaNAsZero) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The tie goes to the even 32768, which is one past the range, so it is clamped to 32767.
    EXPECT_EQ(toInt16(32767.5), 32767);
    EXPECT_EQ(toInt16(40000), 32767);
    EXPECT_EQ(toInt16(-32768.5), -32768);
    EXPECT_EQ(toInt16(-40000), -32768);
    EXPECT_EQ(toInt16(inf), 32767);
    EXPECT_EQ(toInt16(-inf), -32768);
    EXPECT_EQ(toInt16(nan), 0);
    EXPECT_EQ(toInt32(3e9), 2147483647);
    EXPECT_EQ(toInt32(-3e9), -2147483647 - 1);
    EXPECT_EQ(toInt32(inf), 2147483647);
    EXPECT_EQ(toInt32(nan), 0);
}

TEST(Saturation, AddingHoldsTheFieldInsideItsRange) {
    std::int16_t small = 32000;
    addTo(small, 1000);
    EXPECT_EQ(small, 32767);
    // Continues from the clamped 32767: 32767 - 70000 = -37233, held at -32768.
    addTo(small, -70000);
    EXPECT_EQ(small, -32768);
    std::int32_t large = std::numeric_limits<std::int32_t>::max() - 1;
    addTo(large, 5);
    EXPECT_EQ(large, std::numeric_limits<std::int32_t>::max());
    // Amounts far outside any field must not overflow on the way.
    addTo(large, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(large, std::numeric_limits<std::int32_t>::max());
    addTo(large, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(large, std::numeric_limits<std::int32_t>::min());
    // Starting from a negative field, this sum falls below the 64-bit minimum too, so clamping
    // after a plain 64-bit addition would be too late.
    addTo(large, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(large, std::numeric_limits<std::int32_t>::min());
    addTo(large, 10);
    EXPECT_EQ(large, std::numeric_limits<std::int32_t>::min() + 10);
}

TEST(NumberForms, TextItemAndDigits) {
    struct Case {
        std::int64_t value;
        std::string text, item, bare;
    };
    // A non-negative number gets a space where the minus would stand. The 64-bit minimum is
    // included because its magnitude has no positive 64-bit counterpart, so negating it before
    // formatting would overflow.
    const Case cases[] = {
        {4, " 4", " 4 ", "4"},
        {-4, "-4", "-4 ", "-4"},
        {0, " 0", " 0 ", "0"},
        {32767, " 32767", " 32767 ", "32767"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808", "-9223372036854775808 ",
         "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text);
        EXPECT_EQ(numberItem(c.value), c.item);
        EXPECT_EQ(digits(c.value), c.bare);
    }
}

}  // namespace
}  // namespace sky
