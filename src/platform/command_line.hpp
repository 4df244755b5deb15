// The door's command line as Linux hands it over: the DOS command-line tail
// that LORD gives (the node number first), and after the node number the
// options of this program, which set what the caller's line carries. The
// environment's SKYHOL_CHARSET sets it for wrappers; an option wins over it.
#pragma once

#include <optional>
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

// `charsetVariable` is SKYHOL_CHARSET's value, or null when it is unset.
DoorCommandLine doorCommandLine(int argc, const char* const* argv, const char* charsetVariable);

// SKYHOL_CHARSET's values, case-blind: "utf8" or "utf-8", and "cp437". Any
// other is no setting, and the line stays CP437.
std::optional<terminal::LineCharset> charsetNamed(std::string_view name);

}  // namespace sky::platform
