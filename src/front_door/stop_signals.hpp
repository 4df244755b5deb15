// The signals that end a visit (the board's SIGTERM, a hang-up's SIGHUP,
// SIGINT) and the door's SIGCHLD, blocked for the whole run and taken only
// where the front door waits, so none comes between a look and a wait.
// SIGPIPE is blocked too: a caller gone makes a write fail, not the front
// door die before it has cleared his node.
#pragma once

#include <signal.h>

namespace sky::front_door {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // In a child about to exec: the mask the front door was started with.
    void restoreInChild() const;
    // Waits for one for at most `millis` (-1: for as long as it takes);
    // the signal, or 0 when none came.
    int wait(int millis);
    // The first stop that came, or 0; a SIGCHLD is no stop.
    int stop() const { return stop_; }

private:
    sigset_t blocked_;
    sigset_t old_;
    int stop_ = 0;
};

}  // namespace sky::front_door
