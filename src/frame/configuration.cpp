#include "frame/configuration.hpp"

#include <array>
#include <string>

#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "door_files/file_names.hpp"
#include "session/file_check.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::frame {

namespace {

constexpr std::string_view fileName = door_files::setUpFileName;
constexpr std::size_t lineCount = configurationLines;

using terminal::localLine;

void reportMissing(Session& s) {
    localLine(s, "");
    localLine(s, "SKYHOL.DEF<-----NOT FOUND");
    localLine(s, "");
    terminal::localBell(s);
    // Nodes may start together on one board; this line is written under lock.
    session::appendLines(s, "SKYHOL.ERR",
                         {"SKYHOL.DEF <---- NOT FOUND...NODE:" + digits(s.nodeNumber) + " -> " + " / " +
                          terminal::dateText(s) + " at " + terminal::timeText(s)});
    terminal::waitSeconds(s, 1);
}

void showDebugListing(Session& s, const std::array<Text, lineCount>& lines) {
    localLine(s, "");
    localLine(s, fileName);
    localLine(s, "-=-=-=-=-=-=-");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Text label = (i + 1 < 10 ? " LINE " : "LINE ") + std::to_string(i + 1) + " : ";
        localLine(s, label + lines[i]);
    }
    localLine(s, "");
    localLine(s, "");
    terminal::waitSeconds(s, 3);
}

}  // namespace

Text SetUp::sysopName() const {
    return upperCase(lines[3]) + " " + upperCase(lines[4]);
}

bool SetUp::logWriting() const {
    return session::logWritingOn(lines[5]);
}

bool SetUp::debug() const {
    return upperCase(lines[6]) == "YES";
}

std::int16_t SetUp::encounterLimit() const {
    return session::encounterLimitOf(lines[9]);
}

SetUp readSetUp(std::string_view path) {
    SetUp configuration;
    TextReader reader(path);
    for (Text& line : configuration.lines) {
        line = reader.nextLine();
    }
    return configuration;
}

void readConfiguration(Session& s) {
    if (!session::fileExists(s, fileName)) {
        reportMissing(s);
        return;
    }
    localLine(s, "SKYHOL.DEF <------- FOUND!", 10);
    localLine(s, "Reading SKYHOL.DEF", 13);
    s.screen.setColour(15, 0);

    const SetUp configuration = readSetUp(fileName);
    const std::array<Text, lineCount>& lines = configuration.lines;
    s.hostDirectory = lines[0];
    s.gameDirectory = lines[1];
    s.boardName = lines[2];
    s.sysopName = configuration.sysopName();
    s.logWritingText = lines[5];
    s.screenDirectory = lines[8];
    s.encounterLimitText = lines[9];

    if (configuration.debug()) {
        localLine(s, "DEBUG = ON");
        s.debugMode = 1;
        terminal::waitSeconds(s, 1);
    } else {
        localLine(s, "DEBUG = OFF");
    }
    if (s.debugMode == 1) {
        showDebugListing(s, lines);
    }
}

}  // namespace sky::frame
