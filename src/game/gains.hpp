// What an outcome of the journey adds to the visit's totals, written as the
// outcome's own data. Bonus points are not among them: they come only by
// their random award.
#pragma once

#include <cstdint>

#include "frame/session_state.hpp"

namespace sky::game {

struct Gains {
    std::int32_t strength = 0;
    std::int32_t charm = 0;
    std::int32_t defence = 0;
    std::int32_t forestFights = 0;
    std::int32_t humanFights = 0;
    std::int32_t hitPoints = 0;
    std::int32_t skill = 0;
    std::int32_t lays = 0;
    std::int32_t gems = 0;
    std::int32_t kids = 0;
    std::int32_t experience = 0;
    std::int32_t gold = 0;
};

// Each field added with saturation.
void addGains(SessionTotals& totals, const Gains& gains);

}  // namespace sky::game
