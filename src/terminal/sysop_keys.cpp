#include "terminal/sysop_keys.hpp"

#include "base/endings.hpp"
#include "base/numbers.hpp"
#include "frame/session.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {

namespace {
constexpr int fiveMinutes = 300;
}

void onTimeUpKey(Session& s) {
    addTo(s.sessionEnd, fiveMinutes);
    checkTimeLeft(s);
}

void onTimeDownKey(Session& s) {
    addTo(s.sessionEnd, -fiveMinutes);
    checkTimeLeft(s);
}

void onReturnKey(Session& /*s*/) {
    throw ReturnRequested{};
}

}  // namespace sky::terminal
