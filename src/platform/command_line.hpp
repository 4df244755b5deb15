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
};

// `charsetVariable` is SKYHOL_CHARSET's value, or null when it is unset:
// "utf8" or "utf-8" in any letter case, or "cp437"; any other value is no
// setting, and the line stays CP437.
DoorCommandLine doorCommandLine(int argc, const char* const* argv, const char* charsetVariable);

}  // namespace sky::platform
