#include "admin/file_places.hpp"

#include "base/endings.hpp"
#include "door_files/file_names.hpp"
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
    if (files.startDirectory.back() != '/') {
        files.startDirectory.push_back('/');
    }
    try {
        files.setUp = door_files::readSetUp(files.configuration());
    } catch (const ProgramError& error) {
        files.setUpProblem = error.code == errors::fileNotFound ? "not found" : session::failureReason(error);
    }
    return files;
}

std::string DoorFiles::configuration() const {
    return startDirectory + std::string(door_files::setUpFileName);
}

std::string DoorFiles::gameDirectory() const {
    return fromStart(startDirectory, setUp ? std::string_view(setUp->gameDirectory()) : "");
}

std::string DoorFiles::screenDirectory() const {
    return fromStart(startDirectory, setUp ? std::string_view(setUp->screenDirectory()) : "");
}

std::string DoorFiles::playerFile() const {
    return gameDirectory() + std::string(door_files::playerFileName);
}

std::string DoorFiles::playerBackup() const {
    return playerFile() + ".bak";
}

std::string DoorFiles::lockFile() const {
    return gameDirectory() + std::string(door_files::visitLockFileName);
}

}  // namespace sky::admin
