// The caller's drop file made from a template: its first fourteen lines
// read as a sysop writes a text file (lines end at LF; a CR or NUL of its
// own would end a line early for the door, and goes), with the caller
// placed on standard input and output: a COM port, not the local logon's 0,
// and FOSSIL.
#pragma once

#include <optional>
#include <string_view>

#include "base/texts.hpp"
#include "door_files/drop_file_lines.hpp"

namespace sky::front_door {

// Nothing when the template has fewer than fourteen lines; a file that
// cannot be read throws ProgramError.
std::optional<door_files::DropFile> guestDropFile(std::string_view templatePath);

// The drop file at `path`, which is not there yet, by the door's own
// writer: never half written, at most 0640 and less when the umask says so.
void writeGuestDropFile(std::string_view path, const door_files::DropFile& file);

// "FIRST LAST", as the door names the caller.
Text callerName(const door_files::DropFile& file);

}  // namespace sky::front_door
