// The names of the door's files in its directories. INFO.<node> is named
// by dropFileName (door_files/drop_file_lines.hpp).
#pragma once

#include <string_view>

namespace sky::door_files {

// The sysop's set-up, in the directory the door is started in.
inline constexpr std::string_view setUpFileName = "SKYHOL.DEF";
// In the game directory: the callers' records, and the file whose byte
// locks tell which nodes are playing.
inline constexpr std::string_view playerFileName = "SKYHOL.DAT";
inline constexpr std::string_view visitLockFileName = "SKYHOL.LCK";

}  // namespace sky::door_files
