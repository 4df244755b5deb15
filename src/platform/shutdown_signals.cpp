#include "platform/shutdown_signals.hpp"

#include <atomic>

namespace sky::platform {

namespace {

std::atomic<NodeEvents*> target{nullptr};

void onShutdownSignal(int) {
    if (NodeEvents* events = target.load()) {
        events->requestShutdown();
    }
}

}  // namespace

ShutdownSignals::ShutdownSignals(NodeEvents& events) {
    target.store(&events);
    for (std::size_t i = 0; i < handled.size(); ++i) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a write blocked on a stalled caller must return so
        // the door can end.
        action.sa_flags = 0;
        const int signal = handled[i];
        // SIGTTOU is ignored so a door started in the background can still
        // set its terminal modes instead of stopping.
        if (signal == SIGPIPE || signal == SIGTTOU) {
            action.sa_handler = SIG_IGN;
        } else {
            action.sa_handler = onShutdownSignal;
        }
        sigaction(signal, &action, &previous_[i]);
    }
}

ShutdownSignals::~ShutdownSignals() {
    for (std::size_t i = 0; i < handled.size(); ++i) {
        sigaction(handled[i], &previous_[i], nullptr);
    }
    target.store(nullptr);
}

}  // namespace sky::platform
