/*
 * Splits the program's arguments into the text meant for the door and the charset for the line.
 * doorCommandLine settles the charset in steps: the options, then the environment value, then
 * CP437. It records a bad environment value in its result, from which unknownCharsetLine can build
 * the log text.
 */
#include "platform/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/texts.hpp"

namespace sky::platform {

namespace {

// The four-iterator std::equal returns false for different lengths, and the casts keep
// std::tolower defined for bytes above 127.
bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<terminal::LineCharset> charsetOption(std::string_view argument) {
    if (argument == "--utf8") {
        return terminal::LineCharset::Utf8;
    }
    if (argument == "--cp437") {
        return terminal::LineCharset::Cp437;
    }
    return std::nullopt;
}

// SKYHOL_CHARSET's values, case-blind; any other is no setting.
std::optional<terminal::LineCharset> charsetNamed(std::string_view name) {
    if (sameLetters(name, "utf8") || sameLetters(name, "utf-8")) {
        return terminal::LineCharset::Utf8;
    }
    if (sameLetters(name, "cp437")) {
        return terminal::LineCharset::Cp437;
    }
    return std::nullopt;
}

// A value from outside is cut short before it goes into a log line.
constexpr std::size_t longestShown = 40;

}  // namespace

DoorCommandLine doorCommandLine(int argc, const char* const* argv, const char* charsetVariable) {
    DoorCommandLine command;
    std::optional<terminal::LineCharset> asked;
    // For the arguments 3, --utf8 and x the tail becomes "3 x": an option skips the append, blank
    // included.
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        // The first word is LORD's node number, whatever it says.
        if (i > 1) {
            if (const auto option = charsetOption(argument)) {
                asked = option;  // the last one counts
                continue;
            }
            command.tail += ' ';
        }
        command.tail += argument;
    }
    if (!asked && charsetVariable != nullptr) {
        asked = charsetNamed(charsetVariable);
        // Reached only without an option, so a bad variable goes unreported once an option has
        // decided; an empty one counts as unset.
        command.unknownVariable = !asked && *charsetVariable != '\0';
        command.variable = charsetVariable;
    }
    command.charset = asked.value_or(terminal::LineCharset::Cp437);
    return command;
}

std::string unknownCharsetLine(const DoorCommandLine& command) {
    const std::string_view tail = command.tail;
    // Without a blank, find returns npos, so the minimum is 40 and substr stops at the tail's own
    // end.
    const std::string_view node = tail.substr(0, std::min(tail.find(' '), longestShown));
    return "node " + plainAscii(node) +
           ": SKYHOL_CHARSET=" + plainAscii(std::string_view(command.variable).substr(0, longestShown)) +
           " names no charset (utf8 or cp437); the line stays CP437";
}

}  // namespace sky::platform
