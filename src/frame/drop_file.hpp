// INFO.<node>, the host's fourteen-line drop file: read once at start-up and
// written back by the orderly exit with the minutes left and the fairy line.
#pragma once

#include "base/texts.hpp"

namespace sky {
struct Session;
}

namespace sky::frame {

// The drop file's layout is door_files/drop_file_lines.hpp's; here it is
// read into the session and written back from it, with what the sysop sees.
Text dropFileName(const Session& s);

// Does not return (error trap) when the file is missing or short.
void readDropFile(Session& s);

// The caller's first and last name from the file, nothing shown, for an
// ending that came before readDropFile took them; left empty when the file
// will not give them.
void nameCallerAhead(Session& s);

// The file rewritten whole; a missing one is logged and made anew.
void writeBackDropFile(Session& s);

}  // namespace sky::frame
