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

namespace sky {
struct Session;
}

namespace sky::frame {

// A uniform whole number from `first` to first + count - 1: the integer part
// of r x count plus first, for the generator's next fraction r.
std::int32_t draw(Session& s, std::int32_t count, std::int32_t first);

}  // namespace sky::frame
