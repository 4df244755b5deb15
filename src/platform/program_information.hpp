// What the programs answer, as Linux programs do, to a command line of
// --help or --version alone. It is decided before the node is touched, so
// asking reads and writes no file and leaves every terminal alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/identity.hpp"

namespace sky::platform {

// The text to print on standard output, or nothing when the command line is
// the door's own (a node number, or anything else: LORD's words are never
// second-guessed).
std::optional<std::string> programInformation(const Identity& identity, int argc, const char* const* argv);

}  // namespace sky::platform
