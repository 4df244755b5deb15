// Whole visits of each program, played in-process up to a moment worth
// seeing: what the caller had been sent when the door stopped there to wait
// for him, and the node's own screen at that wait. The screen tests and the
// picture tool play the same visits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "releases/release.hpp"
#include "terminal/line_charset.hpp"
#include "terminal/screen.hpp"

namespace sky::testing {

struct Program {
    const char* name;
    const Release& (*release)();
};

const std::vector<Program>& programs();

struct Moment {
    const char* name;
    bool sysop;  // the caller is the board's sysop
    std::vector<float> draws;
    std::vector<std::pair<std::string, std::string>> answers;  // prompt, keys
    // The moment is the door's first wait after it sent `marker` this often.
    std::string marker;
    int occurrence = 1;
};

// The main menu, the SysOp menu, the information screen and a journey's outcome.
const std::vector<Moment>& moments();
const Moment& moment(const std::string& name);

struct Seen {
    std::string sent;  // the line's bytes up to the wait
    terminal::Screen local;
    bool reached = false;
};

Seen play(const Program& program, const Moment& moment,
          terminal::LineCharset charset = terminal::LineCharset::Cp437);

}  // namespace sky::testing
