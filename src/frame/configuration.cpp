#include "frame/configuration.hpp"

#include <array>
#include <string>

#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "door_files/file_names.hpp"
#include "door_files/set_up_file.hpp"
#include "session/file_check.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::frame {

namespace {

constexpr std::string_view fileName = door_files::setUpFileName;
constexpr std::size_t lineCount = door_files::setUpLineCount;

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

void readConfiguration(Session& s) {
    if (!session::fileExists(s, fileName)) {
        reportMissing(s);
        return;
    }
    localLine(s, "SKYHOL.DEF <------- FOUND!", 10);
    localLine(s, "Reading SKYHOL.DEF", 13);
    s.screen.setColour(15, 0);

    s.setUp = door_files::readSetUp(fileName);
    if (s.setUp.debug()) {
        localLine(s, "DEBUG = ON");
        terminal::waitSeconds(s, 1);
        showDebugListing(s, s.setUp.lines);
    } else {
        localLine(s, "DEBUG = OFF");
    }
}

}  // namespace sky::frame
