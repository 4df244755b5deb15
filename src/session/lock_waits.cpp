#include "session/lock_waits.hpp"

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

class Serving {
public:
    explicit Serving(bool& flag) : flag_(flag) { flag_ = true; }
    ~Serving() { flag_ = false; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    bool& flag_;
};

}  // namespace

void VisitLockWaiter::pause(std::string_view file, std::uint64_t refused) {
    const auto moment = std::chrono::milliseconds(lockRetryMilliseconds);
    if (serving_) {
        s_.dev.clock.sleepFor(moment);
        return;
    }
    const Serving serving(serving_);
    if (refused == 1) {
        since_ = terminal::clockMillis(s_);
        told_ = false;
    }
    const double waited = terminal::clockMillis(s_) - since_;
    terminal::service(s_);
    if (s_.ending == Ending::None && callerGone(s_)) {
        throw CarrierLost{};
    }
    if (s_.ending != Ending::None && s_.dev.console.closing() && waited >= lockWaitGraceMs) {
        throw CarrierLost{};
    }
    if (!told_ && waited >= lockWaitToldAfterMs) {
        told_ = true;
        tellWait(s_, file, waited);
    }
    terminal::settle(s_);
    s_.dev.clock.sleepFor(moment);
}

}  // namespace sky::session
