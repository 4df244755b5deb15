// Where the tool finds the door's files: SKYHOL.DEF in the directory the
// door is started in (LORD's), and the player file, the lock file and the
// screens where its lines 2 and 9 put them, joined as the door joins them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door_files/set_up_file.hpp"

namespace sky::admin {

struct DoorFiles {
    // The directory the door runs in, with its trailing '/'.
    std::string startDirectory;
    // SKYHOL.DEF as read, when it could be.
    std::optional<door_files::SetUp> setUp;
    // Why it could not, when it could not.
    std::string setUpProblem;

    std::string configuration() const;
    std::string gameDirectory() const;
    std::string screenDirectory() const;
    std::string playerFile() const;
    std::string playerBackup() const;
    std::string lockFile() const;
};

// `directory` empty is the current one. A missing or short SKYHOL.DEF is
// noted, not thrown: the door runs without it too.
DoorFiles findDoorFiles(std::string_view directory);

// A directory line of SKYHOL.DEF as the door, started in `start`, uses it.
std::string fromStart(const std::string& start, std::string_view line);

}  // namespace sky::admin
