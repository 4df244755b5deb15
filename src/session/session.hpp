// A running visit: the session state record on the visit's terminal, with
// the release it plays. Every operation of the door above the terminal
// takes it.
#pragma once

#include "session/release_profile.hpp"
#include "session/session_state.hpp"
#include "terminal/terminal.hpp"

namespace sky {

struct Session : terminal::Terminal, SessionState {
    Session(const Release& profile, terminal::Devices devices)
        : Terminal(profile.input, devices), release(profile) {}

    const Release& release;
};

}  // namespace sky
