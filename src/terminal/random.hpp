// The door's one random generator, a 24-bit linear congruential generator
// of the kind the DOS BASIC runtimes used, seeded from the time of day; and
// the uniform whole-number draw that every random choice makes.
#pragma once

#include <cstdint>

#include "terminal/devices.hpp"

namespace sky::terminal {

struct Terminal;

class SeededRandom : public Random {
public:
    void seed(double timeOfDay) override;
    float fraction() override;

private:
    std::uint32_t state_ = 0x50000;
};

// A uniform whole number from `first` to `last`, both included: the integer
// part of r x (last - first + 1) plus first, for the generator's next
// fraction r.
std::int32_t randomNumber(Terminal& t, std::int32_t first, std::int32_t last);

}  // namespace sky::terminal
