#include "session/lock_wait_service.hpp"

#include <chrono>
#include <cmath>

#include "base/endings.hpp"
#include "base/numbers.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::session {

namespace {

bool callerGone(Session& s) {
    if (s.comPort == 0) {
        return false;
    }
    if (const auto gone = s.kit.callerGone()) {
        return *gone;
    }
    return s.dev.lines.callerLeft({.port = s.comPort, .fossil = fossilAsked(s)});
}

void tellWait(Session& s, std::string_view file, double waitedMs) {
    const Text seconds = numberText(static_cast<std::int32_t>(std::floor(waitedMs / 1000.0)));
    const Text name = plainAscii(file);
    terminal::localLine(s, "WAITING" + seconds + " SECONDS FOR THE LOCK ON " + name + "...", 12);
    tellSystemLog(s, Severity::Warning,
                  "waiting" + seconds + " s for the lock on " + name + ", held by another process");
}

}  // namespace

void endIfCallerGone(Session& s) {
    if (s.ending == Ending::None && callerGone(s)) {
        throw CarrierLost{};
    }
}

void VisitLockWaiter::pause(std::string_view file, std::uint64_t refused) {
    if (refused == 1) {
        since_ = terminal::clockMillis(s_);
        told_ = false;
    }
    const double waited = terminal::clockMillis(s_) - since_;
    terminal::service(s_);
    // The watch is not on yet at start-up, where a stuck wait would keep a
    // caller who hung up waiting for the lock.
    endIfCallerGone(s_);
    // An ending serves no shutdown, so a wait in it would last as long as
    // the lock: given up, it ends the program as a second loss would. So is
    // the wait of a loss of carrier, which no hang-up can end.
    if (s_.ending != Ending::None && waited >= lockWaitGraceMs &&
        (s_.dev.console.closing() || (s_.ending == Ending::CarrierLoss && callerGone(s_)))) {
        throw CarrierLost{};
    }
    if (!told_ && waited >= lockWaitToldAfterMs) {
        told_ = true;
        tellWait(s_, file, waited);
    }
    terminal::settle(s_);
    s_.dev.clock.sleepFor(std::chrono::milliseconds(lockRetryMilliseconds));
}

}  // namespace sky::session
