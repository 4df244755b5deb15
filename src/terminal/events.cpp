#include "terminal/events.hpp"

#include <algorithm>
#include <chrono>

#include "base/endings.hpp"
#include "terminal/sysop_keys.hpp"
#include "terminal/terminal.hpp"
#include "terminal/time.hpp"

namespace sky::terminal {

namespace {

// Like the PC's keyboard buffer: keys beyond it are lost, not hoarded.
constexpr std::size_t keyBufferSize = 16;

class SysopKeyScope {
public:
    explicit SysopKeyScope(Terminal& t) : t_(t) { t_.inSysopKey = true; }
    ~SysopKeyScope() { t_.inSysopKey = false; }
    SysopKeyScope(const SysopKeyScope&) = delete;
    SysopKeyScope& operator=(const SysopKeyScope&) = delete;

private:
    Terminal& t_;
};

void runSysopKey(Terminal& t, KeyKind kind) {
    // A handler's own output services events too; keys pressed meanwhile are
    // dropped rather than nested. F1 and F2 stay live while the visit ends;
    // only a second exit is refused.
    if (!t.sysopKeysArmed || t.inSysopKey || (kind == KeyKind::F10 && t.ending != Ending::None)) {
        return;
    }
    const SysopKeyScope scope(t);
    switch (kind) {
        case KeyKind::F1:
            onTimeUpKey(t);
            break;
        case KeyKind::F2:
            onTimeDownKey(t);
            break;
        case KeyKind::F10:
            onReturnKey(t);
            break;
        case KeyKind::Byte:
            break;
    }
}

}  // namespace

void service(Terminal& t) {
    while (const auto key = t.dev.console.readKey()) {
        ++t.localKeyPresses;
        if (key->kind == KeyKind::Byte) {
            if (t.localKeys.size() < keyBufferSize) {
                t.localKeys.push_back(key->byte);
            }
        } else {
            runSysopKey(t, key->kind);
        }
    }
    if (t.ending == Ending::None && t.dev.console.closing()) {
        throw CarrierLost{};
    }
    t.kit.checkCarrier();
}

std::optional<std::uint8_t> takeLocalKey(Terminal& t) {
    if (t.localKeys.empty()) {
        return std::nullopt;
    }
    const std::uint8_t key = t.localKeys.front();
    t.localKeys.pop_front();
    return key;
}

void settle(Terminal& t) {
    t.kit.flush();
    t.dev.console.show(t.screen, true);
}

void showLocal(Terminal& t) {
    t.dev.console.show(t.screen, false);
}

void waitSeconds(Terminal& t, int seconds) {
    const double until = clockMillis(t) + seconds * 1000.0;
    const auto pressesBefore = t.localKeyPresses;
    for (;;) {
        service(t);
        const double left = until - clockMillis(t);
        if (t.localKeyPresses != pressesBefore || left <= 0) {
            return;
        }
        settle(t);
        t.dev.clock.sleepFor(std::chrono::milliseconds(static_cast<long>(std::min(left, 1000.0))));
    }
}

void sleepUntil(Terminal& t, double second) {
    settle(t);
    // At least a millisecond, so a clock a hair behind the sleep cannot spin;
    // at most a minute, in case the wall clock is set meanwhile.
    const double left = std::clamp(second * 1000.0 - clockMillis(t), 1.0, 60'000.0);
    t.dev.clock.sleepFor(std::chrono::milliseconds(static_cast<long>(left)));
}

void localBell(Terminal& t, int times) {
    for (int i = 0; i < times; ++i) {
        t.dev.console.bell();
    }
}

}  // namespace sky::terminal
