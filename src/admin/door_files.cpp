/*
 * Works out the paths the tool uses from one starting directory. findDoorFiles settles that
 * directory and tries once to read the set-up; the path methods then build their names from these
 * two on each call. With no set-up, the game and screen directories fall back to the start
 * directory.
 */
#include "admin/door_files.hpp"

#include "base/endings.hpp"
#include "base/visit_locks.hpp"
#include "session/system_log.hpp"

namespace sky::admin {

std::string fromStart(const std::string& start, std::string_view line) {
    if (!line.empty() && line.front() == '/') {
        return std::string(line);
    }
    return start + std::string(line);
}

DoorFiles findDoorFiles(std::string_view directory) {
    DoorFiles files;
    files.startDirectory = directory.empty() ? "./" : std::string(directory);
    // Paths are joined by plain concatenation, so the slash has to be there: "/bbs" becomes
    // "/bbs/", and the configuration's name can follow directly.
    if (files.startDirectory.back() != '/') {
        files.startDirectory.push_back('/');
    }
    try {
        files.setUp = frame::readSetUp(files.configuration());
    } catch (const ProgramError& error) {
        files.setUpProblem = error.code == 53 ? "not found" : session::failureReason(error);
    }
    return files;
}

std::string DoorFiles::configuration() const {
    return startDirectory + std::string(frame::configurationName);
}

std::string DoorFiles::gameDirectory() const {
    return fromStart(startDirectory, setUp ? std::string_view(setUp->gameDirectory()) : "");
}

std::string DoorFiles::screenDirectory() const {
    return fromStart(startDirectory, setUp ? std::string_view(setUp->screenDirectory()) : "");
}

std::string DoorFiles::playerFile() const {
    return gameDirectory() + "SKYHOL.DAT";
}

std::string DoorFiles::playerBackup() const {
    return playerFile() + ".bak";
}

std::string DoorFiles::lockFile() const {
    return gameDirectory() + visitLockName;
}

}  // namespace sky::admin
