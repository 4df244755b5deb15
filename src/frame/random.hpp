// The door's one random generator: a 24-bit linear congruential generator
// of the kind the DOS BASIC runtimes used, seeded from the time of day.
#pragma once

#include <cstdint>

#include "terminal/devices.hpp"

namespace sky::frame {

class SeededRandom : public terminal::Random {
public:
    void seed(double timeOfDay) override;
    float fraction() override;

private:
    std::uint32_t state_ = 0x50000;
};

}  // namespace sky::frame
