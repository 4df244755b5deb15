#include "terminal/events.hpp"

#include <algorithm>
#include <chrono>

#include "base/endings.hpp"
#include "frame/session.hpp"
#include "terminal/sysop_keys.hpp"
#include "terminal/time.hpp"

namespace sky::terminal {

namespace {

// Like the PC's keyboard buffer: keys beyond it are lost, not hoarded.
constexpr std::size_t keyBufferSize = 16;

class SysopKeyScope {
public:
    explicit SysopKeyScope(Session& s) : s_(s) { s_.inSysopKey = true; }
    ~SysopKeyScope() { s_.inSysopKey = false; }
    SysopKeyScope(const SysopKeyScope&) = delete;
    SysopKeyScope& operator=(const SysopKeyScope&) = delete;

private:
    Session& s_;
};

void runSysopKey(Session& s, KeyKind kind) {
    // A handler's own output services events too; keys pressed meanwhile are
    // dropped rather than nested. F1 and F2 stay live while the visit ends;
    // only a second exit is refused.
    if (!s.sysopKeysArmed || s.inSysopKey || (kind == KeyKind::F10 && s.ending != Ending::None)) {
        return;
    }
    const SysopKeyScope scope(s);
    switch (kind) {
        case KeyKind::F1:
            onTimeUpKey(s);
            break;
        case KeyKind::F2:
            onTimeDownKey(s);
            break;
        case KeyKind::F10:
            onReturnKey(s);
            break;
        case KeyKind::Byte:
            break;
    }
}

}  // namespace

void service(Session& s) {
    while (const auto key = s.dev.console.readKey()) {
        ++s.localKeyPresses;
        if (key->kind == KeyKind::Byte) {
            if (s.localKeys.size() < keyBufferSize) {
                s.localKeys.push_back(key->byte);
            }
        } else {
            runSysopKey(s, key->kind);
        }
    }
    if (s.ending == Ending::None && s.dev.console.closing()) {
        throw CarrierLost{};
    }
    s.kit.checkCarrier();
}

std::optional<std::uint8_t> takeLocalKey(Session& s) {
    if (s.localKeys.empty()) {
        return std::nullopt;
    }
    const std::uint8_t key = s.localKeys.front();
    s.localKeys.pop_front();
    return key;
}

void settle(Session& s) {
    s.kit.flush();
    s.dev.console.show(s.screen, true);
}

void showLocal(Session& s) {
    s.dev.console.show(s.screen, false);
}

void waitSeconds(Session& s, int seconds) {
    const double until = clockMillis(s) + seconds * 1000.0;
    const auto pressesBefore = s.localKeyPresses;
    for (;;) {
        service(s);
        const double left = until - clockMillis(s);
        if (s.localKeyPresses != pressesBefore || left <= 0) {
            return;
        }
        settle(s);
        s.dev.clock.sleepFor(std::chrono::milliseconds(static_cast<long>(std::min(left, 1000.0))));
    }
}

void sleepUntil(Session& s, double second) {
    settle(s);
    // At least a millisecond, so a clock a hair behind the sleep cannot spin;
    // at most a minute, in case the wall clock is set meanwhile.
    const double left = std::clamp(second * 1000.0 - clockMillis(s), 1.0, 60'000.0);
    s.dev.clock.sleepFor(std::chrono::milliseconds(static_cast<long>(left)));
}

void localBell(Session& s, int times) {
    for (int i = 0; i < times; ++i) {
        s.dev.console.bell();
    }
}

}  // namespace sky::terminal
