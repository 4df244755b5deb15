// What an outcome of the journey adds to the visit's totals, written as the
// outcome's own data. Bonus points are not among them: they come only by
// their random award.
#pragma once

#include "session/session_state.hpp"

namespace sky::game {

// A change to the totals has the totals' own shape; its bonus points stay 0.
using Gains = SessionTotals;

// Each field added with saturation.
void addGains(SessionTotals& totals, const Gains& gains);

}  // namespace sky::game
