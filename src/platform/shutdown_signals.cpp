#include "platform/shutdown_signals.hpp"

#include <signal.h>

#include <array>
#include <atomic>

namespace sky::platform {

namespace {

std::atomic<NodeEvents*> target{nullptr};
std::atomic<bool> endingAsked{false};
std::atomic<bool> installed{false};

void onShutdownSignal(int) {
    if (NodeEvents* events = target.load()) {
        events->requestShutdown();
    } else {
        endingAsked.store(true);
    }
}

void onResizeSignal(int) {
    if (NodeEvents* events = target.load()) {
        events->requestResize();
    }
}

struct Handling {
    int signal;
    void (*handler)(int);
};

// SIGTTOU is ignored so a door started in the background can still set its
// terminal modes instead of stopping.
const std::array<Handling, 6> handlings{{
    {SIGTERM, onShutdownSignal},
    {SIGHUP, onShutdownSignal},
    {SIGINT, onShutdownSignal},
    {SIGWINCH, onResizeSignal},
    {SIGPIPE, SIG_IGN},
    {SIGTTOU, SIG_IGN},
}};

}  // namespace

void installSignalHandlers() {
    if (installed.exchange(true)) {
        return;
    }
    sigset_t unblock;
    sigemptyset(&unblock);
    for (const Handling& h : handlings) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a write blocked on a stalled caller must return so
        // the door can end.
        action.sa_flags = 0;
        action.sa_handler = h.handler;
        sigaction(h.signal, &action, nullptr);
        sigaddset(&unblock, h.signal);
    }
    // A mask inherited from the BBS would leave the node deaf to its end.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

ShutdownSignals::ShutdownSignals(NodeEvents& events) {
    installSignalHandlers();
    target.store(&events);
    if (endingAsked.exchange(false)) {
        events.requestShutdown();
    }
}

ShutdownSignals::~ShutdownSignals() {
    target.store(nullptr);
}

}  // namespace sky::platform
