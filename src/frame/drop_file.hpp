// INFO.<node>, the host's fourteen-line drop file: read once at start-up and
// written back by the orderly exit with the minutes left and the fairy line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/texts.hpp"

namespace sky {
struct Session;
}

namespace sky::frame {

inline constexpr std::size_t dropFileLines = 14;

Text dropFileName(const Session& s);

// The fourteen lines at `path`, read as the door reads them, nothing shown:
// error 53 when missing, 62 when short.
std::array<Text, dropFileLines> readDropFileLines(std::string_view path);

// Does not return (error trap) when the file is missing or short.
void readDropFile(Session& s);

// The caller's first and last name from the file, nothing shown, for an
// ending that came before readDropFile took them; left empty when the file
// will not give them.
void nameCallerAhead(Session& s);

// The file rewritten whole; a missing one is logged and made anew.
void writeBackDropFile(Session& s);

}  // namespace sky::frame
