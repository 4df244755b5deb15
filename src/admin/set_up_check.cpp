#include "admin/set_up_check.hpp"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "admin/player_records.hpp"
#include "admin/shown_text.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "base/visit_locks.hpp"
#include "door_files/drop_file_lines.hpp"
#include "door_files/player_file_layout.hpp"
#include "platform/line_opener.hpp"

namespace sky::admin {

namespace {

using door_files::DropLine;

// The list as it is printed, and whether anything failed.
class Checklist {
public:
    explicit Checklist(const Tool& tool) : tool_(tool) {}

    void ok(const std::string& what) { tool_.out << "ok    " << what << '\n'; }
    void warn(const std::string& what, const std::string& todo) { item("warn  ", what, todo); }
    void fail(const std::string& what, const std::string& todo) {
        item("FAIL  ", what, todo);
        ++failures_;
    }
    void detail(const std::string& what) { tool_.out << "        " << what << '\n'; }
    void heading(const std::string& what) { tool_.out << '\n' << what << '\n'; }
    int failures() const { return failures_; }
    const Tool& tool() const { return tool_; }

private:
    void item(const char* mark, const std::string& what, const std::string& todo) {
        tool_.out << mark << what << '\n' << "      -> " << todo << '\n';
    }
    const Tool& tool_;
    int failures_ = 0;
};

std::string userName() {
    const uid_t uid = ::geteuid();
    const struct passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? std::string(entry->pw_name) : "uid " + std::to_string(uid);
}

std::string groupName(gid_t gid) {
    const struct group* entry = ::getgrgid(gid);
    return entry != nullptr ? std::string(entry->gr_name) : "gid " + std::to_string(gid);
}

std::string shown(const Tool& tool, std::string_view text) {
    return shownText(text, tool.charset);
}

constexpr std::array<const char*, frame::configurationLines> lineLabels{
    "LORD's directory",      "the door's directory",         "the board's name", "the sysop's first name",
    "the sysop's last name", "node log entry lines",         "debug output",     "reserved",
    "the screen directory",  "encounters a journey may have"};

void checkConfiguration(Checklist& list) {
    const Tool& tool = list.tool();
    const DoorFiles& files = tool.files;
    list.heading("SKYHOL.DEF");
    if (!files.setUp) {
        list.fail(files.configuration() + ": " + files.setUpProblem,
                  files.setUpProblem == "not found"
                      ? "write SKYHOL.DEF in the directory the door is started in (LORD's): ten lines, "
                        "as the sysop's guide shows; without it the door runs with every value empty"
                      : "give it all ten lines, as the sysop's guide shows; the door stops with error 62");
        return;
    }
    list.ok(files.configuration() + ": ten lines");
    const frame::SetUp& setUp = *files.setUp;
    for (std::size_t i = 0; i < setUp.lines.size(); ++i) {
        list.detail("line " + std::to_string(i + 1) + (i < 9 ? "  " : " ") + lineLabels.at(i) + ": \"" +
                    shown(tool, setUp.lines.at(i)) + "\"");
    }
    for (const std::size_t line : {std::size_t{1}, std::size_t{8}}) {
        const Text& value = setUp.lines.at(line);
        if (!value.empty() && value.back() != '/') {
            list.fail("line " + std::to_string(line + 1) +
                          " does not end in /: the door joins names to it as written, "
                          "making " +
                          shown(tool, value) + (line == 1 ? "SKYHOL.DAT" : "INTRO1.ANS"),
                      "end line " + std::to_string(line + 1) + " with /");
        }
    }
    list.detail(std::string("node log entry lines ") + (setUp.logWriting() ? "on" : "off") +
                ", debug output " + (setUp.debug() ? "on" : "off") + ", " +
                std::to_string(setUp.encounterLimit()) + " encounters a journey");
    const double asked = numericValue(trim(setUp.lines.at(9)));
    if (asked != static_cast<double>(setUp.encounterLimit())) {
        list.warn("line 10 asks for \"" + shown(tool, setUp.lines.at(9)) + "\" encounters; the door takes " +
                      std::to_string(setUp.encounterLimit()),
                  "write a number from 5 to 50 on line 10");
    }
}

void checkDirectory(Checklist& list, const std::string& what, const std::string& path, bool write) {
    struct stat info {};
    const std::string user = userName();
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        list.fail(what + " " + path + " is not a directory",
                  "make it, or correct the line of SKYHOL.DEF that names it");
        return;
    }
    const int rights = write ? (W_OK | X_OK) : (R_OK | X_OK);
    if (::access(path.c_str(), rights) != 0) {
        list.fail(what + " " + path + ": " + user + " may not " + (write ? "write" : "read") + " it",
                  "let " + user + " " + (write ? "write" : "read") + " it (ls -ld, chown, chmod)");
        return;
    }
    list.ok(what + " " + path + ": " + (write ? "written" : "read") + " by " + user);
}

void checkScreens(Checklist& list) {
    const std::string directory = list.tool().files.screenDirectory();
    list.heading("Screen files");
    for (const char* name : {"INTRO1", "CHANCE", "SCREEN1", "SCREEN2"}) {
        for (const char* extension : {".ANS", ".RIP"}) {
            const std::string path = resolveName(directory + name + extension);
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0) {
                list.warn(path + " is missing",
                          std::string("draw it: meanwhile ") + (extension[1] == 'A' ? "ANSI" : "RIP") +
                              " callers do not get it, and each time SKYHOL.ERR and SYSOP.LOG get a line");
            } else if (!S_ISREG(info.st_mode) || ::access(path.c_str(), R_OK) != 0) {
                list.fail(path + " cannot be read by " + userName(),
                          "make it an ordinary file the door may read");
            } else if (info.st_size == 0) {
                list.warn(path + " is empty",
                          "an empty screen counts as missing and the door deletes it: draw it");
            } else {
                list.ok(path);
            }
        }
    }
}

// INFO.<node> names in the start directory, in node order.
std::map<long, std::string> dropFiles(const std::string& directory) {
    std::map<long, std::string> found;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return found;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 6 || name.size() > 10 || upperCase(name.substr(0, 5)) != "INFO." ||
            name.find_first_not_of("0123456789", 5) != std::string::npos) {
            continue;
        }
        found.emplace(std::stol(name.substr(5)), directory + name);
    }
    ::closedir(dir);
    return found;
}

void checkSerialDevice(Checklist& list, const std::string& node, const std::string& device) {
    struct stat info {};
    const std::string user = userName();
    if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        list.fail(node + ": the caller's port " + device + " is not there",
                  "check the COM port on line 9 of the drop file, or that the serial card is found (dmesg)");
    } else if (::access(device.c_str(), R_OK | W_OK) != 0) {
        const std::string group = groupName(info.st_gid);
        list.fail(node + ": " + user + " may not open " + device, "add " + user + " to the group " + group +
                                                                      " (adduser " + user + " " + group +
                                                                      ") and start the board again");
    } else {
        list.ok(node + ": " + device + " may be opened by " + user + " (not opened here)");
    }
}

void checkNodes(Checklist& list) {
    const Tool& tool = list.tool();
    list.heading("Drop files");
    const auto found = dropFiles(tool.files.startDirectory);
    if (found.empty()) {
        list.ok("no INFO.<node> in " + tool.files.startDirectory + ": LORD writes one for each visit");
    }
    for (const auto& [node, path] : found) {
        door_files::DropFile lines;
        try {
            lines = door_files::readDropFile(path);
        } catch (const ProgramError& error) {
            list.fail(path + ": " + reasonOf(error),
                      "LORD writes fourteen lines; a short file stops the door with error 62");
            continue;
        }
        const std::int16_t port = door_files::portNumber(lines[DropLine::ComPort]);
        const bool fossil = door_files::fossilAsked(lines[DropLine::Fossil]);
        const std::string where = port == 0 ? "a local logon"
                                  : fossil  ? "standard input and output (FOSSIL)"
                                            : "COM" + std::to_string(port);
        std::string caller = path + ": ";
        caller += shown(tool, trim(lines[DropLine::RealFirstName]));
        caller += ' ';
        caller += shown(tool, trim(lines[DropLine::RealLastName]));
        caller += " on ";
        caller += where;
        list.ok(caller);
        if (port != 0 && !fossil) {
            const std::string device = platform::serialDevicePath(port);
            if (device.empty()) {
                list.fail(path + ": COM" + std::to_string(port) + " has no device",
                          "the door drives COM1 to COM4 only");
            } else {
                checkSerialDevice(list, path, device);
            }
        }
    }
}

void checkPlayerFile(Checklist& list) {
    const Tool& tool = list.tool();
    const std::string path = resolveName(tool.files.playerFile());
    list.heading("Player file");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        list.ok(path + " is not there yet: the first caller's visit makes it");
        return;
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        list.fail(path + ": " + userName() + " may not read and write it",
                  "let the door's user write it (chown, chmod)");
        return;
    }
    std::map<std::string, std::vector<std::int16_t>> names;
    int count = 0;
    std::int64_t stray = 0;
    try {
        stray = forEachRecord(path, [&](std::int16_t number, const players::PlayerRecord& record) {
            ++count;
            names[upperCase(trim(record.bbsName))].push_back(number);
        });
    } catch (const ProgramError& error) {
        list.fail(path + ": " + reasonOf(error), "look at the file system under it");
        return;
    }
    list.ok(path + ": " + std::to_string(count) + (count == 1 ? " whole record" : " whole records"));
    if (stray > 0 && count < door_files::mostPlayerRecords) {
        list.warn(path + ": " + std::to_string(stray) + " stray bytes after the last whole record",
                  "a write was cut short; the next new caller's record is written over them");
    } else if (stray > 0) {
        const std::string most = std::to_string(door_files::mostPlayerRecords);
        list.warn(path + ": more than " + most + " records; the door sees the first " + most,
                  "purge old records: skyhol-admin purge --older-than DAYS");
    }
    for (const auto& [name, numbers] : names) {
        if (numbers.size() > 1) {
            std::string at;
            for (const std::int16_t number : numbers) {
                at += (at.empty() ? "" : ", ") + std::to_string(number);
            }
            list.warn("\"" + shown(tool, name) + "\" is in records " + at,
                      "the door always takes record " + std::to_string(numbers.front()) +
                          "; the others are never played");
        }
    }
}

void checkPlaying(Checklist& list) {
    const std::string path = resolveName(list.tool().files.lockFile());
    if (::access(path.c_str(), F_OK) != 0) {
        return;
    }
    try {
        const VisitLockFile lock(path, VisitLockFile::Use::Node);
        const std::vector<std::int16_t> nodes = lock.holders().nodes;
        std::string playing;
        for (const std::int16_t node : nodes) {
            playing += (playing.empty() ? "" : ", ") + std::to_string(node);
        }
        list.ok(nodes.empty() ? "no node is playing now" : "playing now: node " + playing);
    } catch (const ProgramError& error) {
        list.warn(path + ": " + reasonOf(error), "let the door's user read it; the door goes on without it");
    }
}

}  // namespace

int checkSetUp(const Tool& tool) {
    Checklist list(tool);
    tool.out << "Rights are checked for " << userName()
             << ", who runs this check: run it as the user the door runs as.\n";
    checkConfiguration(list);
    list.heading("Directories");
    checkDirectory(list, "LORD's directory", tool.files.startDirectory, true);
    checkDirectory(list, "the door's directory", tool.files.gameDirectory(), true);
    checkDirectory(list, "the screen directory", tool.files.screenDirectory(), false);
    checkScreens(list);
    checkNodes(list);
    checkPlayerFile(list);
    checkPlaying(list);
    tool.out << '\n'
             << (list.failures() == 0 ? std::string("Nothing failed.")
                                      : std::to_string(list.failures()) +
                                            (list.failures() == 1 ? " item" : " items") + " failed.")
             << '\n';
    return list.failures() == 0 ? succeeded : failed;
}

}  // namespace sky::admin
