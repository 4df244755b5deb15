// Who the program is: the door's title, and the version and build date a
// release gives it. The banner, the status lines, the error trap and the
// answer to --version all show them; the system log tags its lines with the
// program's name.
#pragma once

#include <string_view>

namespace sky {

inline constexpr std::string_view programTitle = "SKYHOLLOW IGM DOOR";

struct Identity {
    // The program's name, as installed: the system log's tag.
    std::string_view programName;
    std::string_view programVersion;
    std::string_view buildDate;
};

// The package's version, which --version tells beside the release's.
std::string_view packageVersion();

}  // namespace sky
