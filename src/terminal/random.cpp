#include "terminal/random.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/numbers.hpp"
#include "terminal/terminal.hpp"

namespace sky::terminal {

namespace {
constexpr std::uint32_t mask24 = 0xFFFFFF;
}

void SeededRandom::seed(double timeOfDay) {
    // Fold all the bits of the seconds (and their fraction) into the state.
    const auto bits = std::bit_cast<std::uint64_t>(std::isfinite(timeOfDay) ? timeOfDay : 0.0);
    const auto folded = static_cast<std::uint32_t>(bits ^ (bits >> 24) ^ (bits >> 48));
    state_ = folded & mask24;
}

float SeededRandom::fraction() {
    state_ = (state_ * 0x43FD43FDU + 0xC39EC3U) & mask24;
    return static_cast<float>(state_) / static_cast<float>(mask24 + 1);
}

std::int32_t randomNumber(Terminal& t, std::int32_t first, std::int32_t last) {
    const double r = t.dev.random.fraction();
    const double n = std::max(1.0, static_cast<double>(last) - static_cast<double>(first) + 1.0);
    // A generator that strays outside [0, 1) still lands in the range.
    const double picked = std::isfinite(r) ? std::clamp(std::floor(r * n), 0.0, n - 1.0) : 0.0;
    return saturate<std::int32_t>(static_cast<std::int64_t>(picked) + first);
}

}  // namespace sky::terminal
