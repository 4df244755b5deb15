// Numbers as the door reads and shows them: the leading-number value of a
// text, the " 4" and " 4 " forms, and conversions into the 16- and 32-bit
// fields that saturate instead of overflowing.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace sky {

// The leading decimal number of a text (blanks skipped, optional sign, digits,
// optional fraction), or 0 when the text does not start with one.
double numericValue(std::string_view text);

// Nearest integer, halves to even, saturated to the type's range; NaN is 0.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

// " 4" for 4, "-4" for -4.
std::string numberText(std::int64_t value);
// " 4 ": a number shown as an item of its own.
std::string numberItem(std::int64_t value);
// "4" for 4, "-4" for -4: the number text without its leading blank.
std::string digits(std::int64_t value);

template <typename Int>
Int saturate(std::int64_t value) {
    if (value < std::numeric_limits<Int>::min()) {
        return std::numeric_limits<Int>::min();
    }
    if (value > std::numeric_limits<Int>::max()) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

// field += amount, held inside the field's range. An amount past 2^40
// saturates any 32-bit field anyway; clamping it first keeps the sum exact.
template <typename Int>
void addTo(Int& field, std::int64_t amount) {
    static_assert(sizeof(Int) <= sizeof(std::int32_t));
    constexpr std::int64_t wide = std::int64_t{1} << 40;
    const std::int64_t held = amount < -wide ? -wide : (amount > wide ? wide : amount);
    field = saturate<Int>(static_cast<std::int64_t>(field) + held);
}

}  // namespace sky
