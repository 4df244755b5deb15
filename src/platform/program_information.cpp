#include "platform/program_information.hpp"

#include "base/identity.hpp"

namespace sky::platform {

namespace {

// Cuts blanks at the end only: "1.0  " gives "1.0", and all blanks give an empty view. The result
// points into the given text, which must outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Usage shows the name the program was started by, as the shell knows it.
std::string_view invokedName(int argc, const char* const* argv) {
    std::string_view name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    // "/usr/games/door" gives "door". A name ending in a slash is left empty and takes the
    // fallback below.
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    return name.empty() ? "skyhol" : name;
}

std::string usage(const Identity& identity, std::string_view name) {
    std::string text;
    text += "Usage: ";
    text += name;
    text += " NODE\n";
    text += "Plays one visit of ";
    text += programTitle;
    text += ' ';
    text += trimmed(identity.programVersion);
    text +=
        ",\na LORD in-game module, for the caller on node NODE. Start it in LORD's\n"
        "directory, where LORD left INFO.NODE; it reads SKYHOL.DEF there.\n"
        "\n"
        "INFO.NODE says where the caller is: COM port 0 is the sysop at this\n"
        "terminal, FOSSIL on line 12 a caller on standard input and output, and\n"
        "COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3. At the sysop's terminal F1 and\n"
        "F2 add or take five minutes and F10 sends the caller back to LORD. The\n"
        "door always ends with status 0.\n"
        "\n"
        "After NODE:\n"
        "  --utf8      send the caller the PC's glyphs in UTF-8, and read his keys\n"
        "              so, for a terminal that does not show CP437\n"
        "  --cp437     keep the caller's line in CP437, the default\n"
        "Either wins over SKYHOL_CHARSET=utf8 or cp437 in the environment.\n"
        "\n"
        "Alone:\n"
        "  --help      show this help and exit\n"
        "  --version   show the release and exit\n"
        "\n"
        "The manual page ";
    text += name;
    text += "(6) and the sysop's guide tell the rest.\n";
    return text;
}

std::string version(const Identity& identity) {
    std::string text;
    text += programTitle;
    text += ' ';
    text += trimmed(identity.programVersion);
    text += ", last compiled ";
    text += identity.buildDate;
    text += "\nSKY HOLLOW for Linux ";
    text += packageVersion();
    text +=
        "\nCopyright (c) 2026 The SKY HOLLOW developers.\n"
        "MIT licence: free to use, change and share, with no warranty.\n";
    return text;
}

}  // namespace

std::optional<std::string> programInformation(const Identity& identity, int argc, const char* const* argv) {
    // The program's own name counts, so 2 means exactly one argument: "--help 3" has 3 and yields
    // nothing. The null test must come before a string_view is made from the pointer.
    if (argc != 2 || argv[1] == nullptr) {
        return std::nullopt;
    }
    const std::string_view argument = argv[1];
    if (argument == "--help") {
        return usage(identity, invokedName(argc, argv));
    }
    if (argument == "--version") {
        return version(identity);
    }
    return std::nullopt;
}

}  // namespace sky::platform
