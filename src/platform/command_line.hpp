// The door's command line as Linux hands it over: the DOS command-line tail
// that LORD gives (the node number first), and after the node number the
// options of this program, which set what the caller's line carries. The
// environment's SKYHOL_CHARSET sets it for wrappers; an option wins over it.
#pragma once

#include <string>
#include <string_view>

#include "terminal/line_charset.hpp"

namespace sky::platform {

struct DoorCommandLine {
    // The arguments after the program's name, options left out, joined with
    // single blanks.
    std::string tail;
    terminal::LineCharset charset = terminal::LineCharset::Cp437;
    // SKYHOL_CHARSET decided and named no charset: a misspelling the sysop
    // should hear of, as the caller sees only junk.
    bool unknownVariable = false;
    std::string variable;
};

// `charsetVariable` is SKYHOL_CHARSET's value, or null when it is unset:
// "utf8" or "utf-8" in any letter case, or "cp437"; any other value is no
// setting, and the line stays CP437.
DoorCommandLine doorCommandLine(int argc, const char* const* argv, const char* charsetVariable);

// The system log's line for an unknown SKYHOL_CHARSET, in plain ASCII.
std::string unknownCharsetLine(const DoorCommandLine& command);

}  // namespace sky::platform
