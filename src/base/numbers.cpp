/*
 * Parses text into a double, narrows doubles to integer fields and formats integers as text.
 * Nothing here reports an error: text without a leading number gives 0, and values out of range
 * stop at the nearest limit.
 */
#include "base/numbers.hpp"

#include <cmath>

namespace sky {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename Int>
Int roundSaturated(double value) {
    // NaN compares false with both limits below, so it would reach the cast, which is undefined
    // for it.
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    // 40000 for a 16-bit field stops here at 32767.
    if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(rounded);
}

}  // namespace

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    // Past about 400 digits the value is infinite anyway; the fields saturate.
    double value = 0.0;
    // Set by a digit on either side of the point, so ".5" gives 0.5 while "-" and "." give 0.
    bool any = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10.0 + (text[i] - '0');
        any = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10.0;
            any = true;
        }
    }
    return any ? sign * value : 0.0;
}

std::int16_t toInt16(double value) {
    return roundSaturated<std::int16_t>(value);
}

std::int32_t toInt32(double value) {
    return roundSaturated<std::int32_t>(value);
}

std::string digits(std::int64_t value) {
    return std::to_string(value);
}

// Zero gets the leading blank too.
std::string numberText(std::int64_t value) {
    return value < 0 ? digits(value) : " " + digits(value);
}

std::string numberItem(std::int64_t value) {
    return numberText(value) + " ";
}

}  // namespace sky
