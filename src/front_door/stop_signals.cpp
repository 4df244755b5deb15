#include "front_door/stop_signals.hpp"

#include <cerrno>
#include <ctime>
#include <initializer_list>

namespace sky::front_door {

StopSignals::StopSignals() : blocked_(), old_() {
    ::sigemptyset(&blocked_);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGCHLD, SIGPIPE}) {
        ::sigaddset(&blocked_, signal);
    }
    ::sigprocmask(SIG_BLOCK, &blocked_, &old_);
}

StopSignals::~StopSignals() {
    ::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

void StopSignals::restoreInChild() const {
    ::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

int StopSignals::wait(int millis) {
    sigset_t taken = blocked_;
    ::sigdelset(&taken, SIGPIPE);
    const timespec patience{millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    for (;;) {
        const int signal =
            millis < 0 ? ::sigwaitinfo(&taken, nullptr) : ::sigtimedwait(&taken, nullptr, &patience);
        if (signal < 0 && errno == EINTR) {
            continue;
        }
        if (signal <= 0) {
            return 0;
        }
        if (signal != SIGCHLD && stop_ == 0) {
            stop_ = signal;
        }
        return signal;
    }
}

}  // namespace sky::front_door
