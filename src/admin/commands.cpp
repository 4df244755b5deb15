#include "admin/commands.hpp"

#include <optional>
#include <string_view>

#include "admin/player_changes.hpp"
#include "admin/player_list.hpp"
#include "admin/screen_view.hpp"
#include "admin/set_up_check.hpp"
#include "base/identity.hpp"

namespace sky::admin {

namespace {

// A whole number of days, within reason; nothing for any other text.
std::optional<std::int64_t> dayCount(std::string_view text) {
    // Six digits at most keep the sum far from overflow: 999999 is the largest result and 1234567
    // is refused. A sign is refused too, so the result is never negative.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t days = 0;
    for (const char c : text) {
        days = days * 10 + (c - '0');
    }
    return days;
}

int misuse(const Tool& tool, std::string_view message) {
    tool.complain(std::string(message) + " (skyhol-admin --help shows the commands)");
    return misused;
}

// Needs at least one word, since it takes words.front(); runCommand turns an empty list away
// first. Well-formed commands are tried first, so what falls past them is a known command with
// wrong words or an unknown one.
int dispatch(const Tool& tool, const std::vector<std::string>& words) {
    const std::string& command = words.front();
    const std::size_t count = words.size();
    if (command == "players" && (count == 1 || (count == 2 && words[1] == "--json"))) {
        return listPlayers(tool, count == 2);
    }
    if (command == "check" && count == 1) {
        return checkSetUp(tool);
    }
    if (command == "purge" && count == 3 && words[1] == "--older-than") {
        const std::optional<std::int64_t> days = dayCount(words[2]);
        // Tests whether there is a value, not the value itself, so 0 days is accepted.
        return days ? purgePlayers(tool, *days) : misuse(tool, "--older-than takes a number of days");
    }
    if (count == 2 && command == "show") {
        return showPlayer(tool, words[1]);
    }
    if (count == 2 && command == "reset") {
        return resetPlayer(tool, words[1]);
    }
    if (count == 2 && command == "remove") {
        return removePlayer(tool, words[1]);
    }
    if (count == 2 && command == "screen") {
        return showScreen(tool, words[1]);
    }
    // These four get here just when the count was not two: a bare show, or show Jane Doe without
    // quotes, which arrives as three words.
    for (const std::string_view named : {"show", "reset", "remove", "screen"}) {
        if (command == named) {
            return misuse(tool, command + " takes one NAME");
        }
    }
    if (command == "players" || command == "check" || command == "purge") {
        return misuse(tool, "wrong words after " + command);
    }
    return misuse(tool, "unknown command: " + command);
}

}  // namespace

std::string usageText() {
    return "Usage: skyhol-admin [-d DIR] COMMAND\n"
           "Looks after SKY HOLLOW's player file and checks its set-up. DIR is the\n"
           "directory the door is started in, where SKYHOL.DEF is (LORD's); without\n"
           "-d it is the current one. The player file is where SKYHOL.DEF's line 2 says.\n"
           "\n"
           "  players [--json]          every record of SKYHOL.DAT, as a table or JSON\n"
           "  show NAME                 the record of the caller NAME\n"
           "  reset NAME                NAME may play again today\n"
           "  remove NAME               takes NAME's record out\n"
           "  purge --older-than DAYS   takes out every record not played for DAYS days\n"
           "  check                     the set-up as a checklist, with what to do\n"
           "  screen NAME               a screen file as a caller sees it\n"
           "  --help                    show this help and exit\n"
           "  --version                 show the version and exit\n"
           "\n"
           "NAME is a caller's first and last name, in any letter case. Changes are\n"
           "made under the door's lock with SKYHOL.DAT.bak kept; remove and purge\n"
           "refuse while a node is playing. The exit status is 0 on success, 1 on\n"
           "failure and 2 for a wrong command line. The manual page skyhol-admin(8)\n"
           "tells the rest.\n";
}

std::string versionText() {
    return "skyhol-admin (SKY HOLLOW for Linux) " + std::string(packageVersion()) +
           "\nCopyright (c) 2026 The SKY HOLLOW developers.\n"
           "MIT licence: free to use, change and share, with no warranty.\n";
}

int runCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
               const Surroundings& surroundings) {
    std::vector<std::string> rest = words;
    std::string directory;
    // Answered before findDoorFiles is called, so neither needs a readable SKYHOL.DEF.
    if (rest.size() == 1 && rest[0] == "--help") {
        out << usageText();
        return succeeded;
    }
    if (rest.size() == 1 && rest[0] == "--version") {
        out << versionText();
        return succeeded;
    }
    if (!rest.empty() && (rest[0] == "-d" || rest[0].rfind("--directory=", 0) == 0)) {
        if (rest[0] == "-d" && rest.size() < 2) {
            err << "skyhol-admin: -d needs a directory\n";
            return misused;
        }
        // The prefix --directory= is 12 characters long, so --directory=/bbs leaves /bbs. Nothing
        // after the = leaves an empty text, which findDoorFiles takes as the current directory.
        directory = rest[0] == "-d" ? rest[1] : rest[0].substr(12);
        // Comes after the copy above, which still needs these words: -d DIR takes up two of them,
        // --directory=DIR one.
        rest.erase(rest.begin(), rest.begin() + (rest[0] == "-d" ? 2 : 1));
    }
    Tool tool{.files = findDoorFiles(directory),
              .out = out,
              .err = err,
              .charset = surroundings.charset,
              .colours = surroundings.outputIsTerminal,
              .today = surroundings.today};
    if (rest.empty()) {
        return misuse(tool, "no command");
    }
    try {
        return dispatch(tool, rest);
    } catch (const Failure& failure) {
        tool.complain(failure.message);
    } catch (const ProgramError& error) {
        tool.complain(reasonOf(error));
    }
    // Reached only from the two catch branches, which have already complained.
    return failed;
}

}  // namespace sky::admin
