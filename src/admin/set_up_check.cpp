#include "admin/set_up_check.hpp"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "admin/record_reading.hpp"
#include "admin/shown_text.hpp"
#include "base/files.hpp"
#include "base/node_lock_file.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "door_files/drop_file_lines.hpp"
#include "door_files/player_file_layout.hpp"
#include "platform/line_opener.hpp"
#include "players/mail.hpp"
#include "session/logs.hpp"

namespace sky::admin {

namespace {

using door_files::DropLine;

// The list as it is printed, and whether anything failed.
class Checklist {
public:
    // Keeps a reference, not a copy, so the Tool must outlive the list.
    explicit Checklist(const Tool& tool) : tool_(tool) {}

    void ok(const std::string& what) { tool_.out << "ok    " << what << '\n'; }
    // Unlike fail, this leaves the count alone, so a list with nothing worse than warnings still
    // succeeds.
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

// A user without a passwd entry is shown by number, as in "uid 1005". The name is copied into a
// string at once because getpwuid may reuse its storage on the next call.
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

std::string kindOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return "not an ordinary file";
    }
    if (S_ISDIR(info.st_mode)) {
        return "a directory";
    }
    if (S_ISFIFO(info.st_mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(info.st_mode)) {
        return "a socket";
    }
    return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device" : "not an ordinary file";
}

const char* rightsFor(FileUse use) {
    switch (use) {
        case FileUse::Append:
            return "write";
        case FileUse::Update:
            return "read and write";
        case FileUse::Read:
        case FileUse::ReadOrMake:
            break;
    }
    return "read";
}

// A file the door's own open refuses, as the failure it is and what mends
// it. `meanwhile` is what the door does instead of stopping, if it does. A
// directory missing has failed as an item of its own.
void refused(Checklist& list, const std::string& path, FileUse use, const ProgramError& error,
             const std::string& meanwhile = "") {
    if (error.code == errors::pathNotFound && (error.cause == ENOENT || error.cause == ENOTDIR)) {
        list.detail(path + ": not looked at, its directory is not there");
        return;
    }
    const std::string user = userName();
    const bool made = use != FileUse::Read;
    std::string what;
    std::string todo;
    if (!error.refusedLink.empty()) {
        what = (error.refusedLink == path ? path : path + ": " + error.refusedLink) +
               " is a symbolic link of another user, which the door does not follow";
        todo = "remove the link, or make it again as " + (user == "root" ? "" : user + ", as ") +
               "root or as the owner of its directory";
    } else if (error.code == errors::pathFileAccessError && (error.cause == 0 || error.cause == EISDIR)) {
        what = path + " is " + kindOf(path) + ", not an ordinary file";
        todo = made ? "remove it: the door makes the file when it needs it"
                    : "put an ordinary file in its place";
    } else if (error.cause == EACCES || error.cause == EPERM) {
        const std::string rights = rightsFor(use);
        what = path + ": " + user + " may not " + rights + " it";
        todo = "let " + user + " " + rights + " it and its directory (ls -l, chown, chmod)";
    } else {
        what = path + ": " + reasonOf(error);
        todo = "look at the file system under it";
    }
    list.fail(what, meanwhile.empty() ? todo : todo + "; meanwhile " + meanwhile);
}

// Nothing there yet, through the links the door may follow.
bool nothingAt(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// A file the door appends to, as an item: ok, or why the door's own open
// would refuse it.
void checkAppending(Checklist& list, const std::string& name) {
    const std::string path = resolveName(name);
    try {
        tryOpening(path, FileUse::Append);
    } catch (const ProgramError& error) {
        refused(list, path, FileUse::Append, error);
        return;
    }
    list.ok(path +
            (nothingAt(path) ? " is not there yet: the door makes it" : ": appended to by " + userName()));
}

constexpr std::array<const char*, door_files::setUpLineCount> lineLabels{
    "LORD's directory",      "the door's directory",         "the board's name", "the sysop's first name",
    "the sysop's last name", "node log entry lines",         "debug output",     "reserved",
    "the screen directory",  "encounters a journey may have"};

void checkConfiguration(Checklist& list) {
    const Tool& tool = list.tool();
    const DoorFiles& files = tool.files;
    list.heading("SKYHOL.DEF");
    if (!files.setUp) {
        if (files.setUpProblem != "not found") {
            try {
                tryOpening(resolveName(files.configuration()), FileUse::Read);
            } catch (const ProgramError& error) {
                refused(list, resolveName(files.configuration()), FileUse::Read, error);
                return;
            }
        }
        list.fail(files.configuration() + ": " + files.setUpProblem,
                  files.setUpProblem == "not found"
                      ? "write SKYHOL.DEF in the directory the door is started in (LORD's): ten lines, "
                        "as the sysop's guide shows; without it the door runs with every value empty"
                      : "give it all ten lines, as the sysop's guide shows; the door stops with error 62");
        return;
    }
    list.ok(files.configuration() + ": ten lines");
    const door_files::SetUp& setUp = *files.setUp;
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
    const double asked = numericValue(trim(setUp[door_files::SetUpLine::EncounterLimit]));
    if (asked != static_cast<double>(setUp.encounterLimit())) {
        list.warn("line 10 asks for \"" + shown(tool, setUp[door_files::SetUpLine::EncounterLimit]) +
                      "\" encounters; the door takes " + std::to_string(setUp.encounterLimit()),
                  "write a number from 5 to 50 on line 10");
    }
}

// Checks that path is a directory and then that it grants the rights asked for, stopping at the
// first fault so that each directory gets exactly one item. stat follows links, so a link to a
// directory passes.
void checkDirectory(Checklist& list, const std::string& what, const std::string& path, bool write) {
    struct stat info {};
    const std::string user = userName();
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        list.fail(what + " " + path + " is not a directory",
                  "make it, or correct the line of SKYHOL.DEF that names it");
        return;
    }
    // Search permission goes with both kinds of use: without it no name inside the directory can
    // be reached, whatever the other bits allow.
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
            try {
                tryOpening(path, FileUse::Read);
            } catch (const ProgramError& error) {
                if (error.code != 53 || !error.refusedLink.empty()) {
                    refused(list, path, FileUse::Read, error);
                    continue;
                }
            }
            if (::stat(path.c_str(), &info) != 0) {
                list.warn(path + " is missing",
                          std::string("draw it: meanwhile ") + (extension[1] == 'A' ? "ANSI" : "RIP") +
                              " callers do not get it, and each time SKYHOL.ERR and SYSOP.LOG get a line");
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
    // Keyed by number and not by name, so node 2 comes before node 10. A directory that cannot be
    // opened gives an empty map, the same result as one without drop files.
    std::map<long, std::string> found;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return found;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // "INFO." takes five characters, which leaves one to five digits for the node and keeps
        // stol within range. INFO.12 gives 12; INFO.TXT and a bare INFO. are passed over.
        // Upper-casing the start lets info.3 count too.
        if (name.size() < 6 || name.size() > 10 || upperCase(name.substr(0, 5)) != "INFO." ||
            name.find_first_not_of("0123456789", 5) != std::string::npos) {
            continue;
        }
        // The directory is joined as it stands and so must end in a slash. emplace keeps the first
        // name met for a node, so of INFO.1 and INFO.01 one is listed.
        found.emplace(std::stol(name.substr(5)), directory + name);
    }
    ::closedir(dir);
    return found;
}

// Uses stat and access alone, which ask about the device without opening it; an open and close
// here could hang up a caller.
void checkSerialDevice(Checklist& list, const std::string& node, const std::string& device) {
    struct stat info {};
    const std::string user = userName();
    if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        list.fail(node + ": the caller's port " + device + " is not there",
                  "check the COM port on line 9 of the drop file, or that the serial card is found (dmesg)");
    } else if (::access(device.c_str(), R_OK | W_OK) != 0) {
        // The group comes from the device itself, so the advice names the group that owns this
        // port on this machine.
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
            if (error.code != 62) {
                refused(list, path, FileUse::Read, error);
            } else {
                list.fail(path + ": " + reasonOf(error),
                          "LORD writes fourteen lines; a short file stops the door with error 62");
            }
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
        if (node <= INT16_MAX) {
            checkAppending(list,
                           session::nodeLogPath(tool.files.gameDirectory(), static_cast<std::int16_t>(node)));
        }
        std::string mail;
        try {
            mail = players::mailFileName(lines[DropLine::Account]);
        } catch (const ProgramError&) {
            list.fail(path + ": the account on line 1 can make no mail file name",
                      "LORD writes the account's number there; the door stops with error 64");
        }
        if (!mail.empty()) {
            checkAppending(list, tool.files.startDirectory + mail);
        }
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
    try {
        tryOpening(path, FileUse::Update);
    } catch (const ProgramError& error) {
        refused(list, path, FileUse::Update, error);
        return;
    }
    if (nothingAt(path)) {
        list.ok(path + " is not there yet: the first caller's visit makes it");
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

void checkLogs(Checklist& list) {
    const std::string directory = list.tool().files.gameDirectory();
    list.heading("Logs");
    checkAppending(list, session::errorLogPath(directory));
    checkAppending(list, session::sysopLogPath(directory));
}

void checkPlaying(Checklist& list) {
    const std::string path = resolveName(list.tool().files.lockFile());
    try {
        tryOpening(path, FileUse::ReadOrMake);
    } catch (const ProgramError& error) {
        refused(list, path, FileUse::ReadOrMake, error,
                "the door plays on without it, and skyhol-admin cannot see which nodes play");
        return;
    }
    if (nothingAt(path)) {
        return;  // the first visit makes it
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
    checkLogs(list);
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
