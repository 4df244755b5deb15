#include "frame/random.hpp"

#include <bit>
#include <cmath>

namespace sky::frame {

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

}  // namespace sky::frame
