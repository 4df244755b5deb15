#include "frame/drop_file.hpp"

#include <array>
#include <functional>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "door_files/drop_file_lines.hpp"
#include "players/mail.hpp"
#include "session/file_check.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::frame {

namespace {

using terminal::localLine;
using terminal::localText;

using door_files::DropLine;

void showFound(Session& s, const Text& name) {
    localText(s, name, 10);
    localLine(s, "<------FOUND", 14);
    localLine(s, "Reading " + name, 11);
}

// The next item of a line, read the way comma-separated values are. True
// when a comma ended it: another item follows, even an empty one.
bool nextItem(std::string_view& line, Text& item) {
    line = trimLeft(line);
    if (!line.empty() && line.front() == '"') {
        // A comma inside quotes belongs to the item: "Last, First",5 gives Last, First and leaves
        // 5 for the next call. Without a closing quote the whole rest of the line is the item.
        const auto close = line.find('"', 1);
        item = Text(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
        line = close == std::string_view::npos ? std::string_view{} : line.substr(close + 1);
    } else {
        item = Text(line.substr(0, line.find(',')));
    }
    // Whatever stands between a closing quote and the next comma is dropped.
    const auto comma = line.find(',');
    line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
    return comma != std::string_view::npos;
}

// Counts items, not lines of the file: a,b counts as two and an empty line as one, so a comma
// within a line raises the total above the number of lines. Nothing read here reaches the
// session's fields.
void showIntegrity(Session& s, const Text& name) {
    localLine(s, "CHECKING INTEGRITY/LENGTH!");
    localLine(s, "", 15);
    int count = 0;
    TextReader reader(name);
    Text line;
    while (reader.readLine(line)) {
        std::string_view rest = line;
        Text item;
        for (bool more = true; more;) {
            addTo(count, 1);
            more = nextItem(rest, item);
            localText(s, "LINE  " + numberText(count) + "  ");
            localLine(s, item);
        }
    }
    localLine(s, "Number of LINES found in INFO.X : " + numberText(count));
    terminal::waitSeconds(s, 3);
}

void showFields(Session& s) {
    const std::array<std::pair<std::string_view, Text>, 15> fields{{
        {"LORD ACCOUNT # : ", s.dropFile[DropLine::Account]},
        {"      GRAPHICS : ", s.dropFile[DropLine::Graphics]},
        {"           RIP : ", s.dropFile[DropLine::Rip]},
        {"         FAIRY : ", s.dropFile[DropLine::Fairy]},
        {"      TIMELEFT : ", s.timeLeftText},
        {"   LORD HANDLE : ", s.dropFile[DropLine::Handle]},
        {"     REALFIRST : ", s.dropFile[DropLine::RealFirstName]},
        {"      REALLAST : ", s.dropFile[DropLine::RealLastName]},
        {"      COM PORT : ", numberItem(s.comPort)},
        {"   REMOTE BAUD : ", s.dropFile[DropLine::RemoteBaud]},
        {"     PORT BAUD : ", s.portBaudText},
        {"        FOSSIL : ", s.dropFile[DropLine::Fossil]},
        {"       LORD IS : ", s.dropFile[DropLine::HostStatus]},
        {"  GAME MODE IS : ", s.dropFile[DropLine::GameMode]},
        {"      BBS NODE : ", numberText(s.nodeNumber)},
    }};
    for (const auto& [label, value] : fields) {
        localLine(s, Text(label) + value);
    }
    terminal::waitSeconds(s, 2);
}

void reportMissing(Session& s, const Text& name) {
    terminal::localBell(s);
    localLine(s, name + "<-----NOT FOUND");
}

}  // namespace

Text dropFileName(const Session& s) {
    return door_files::dropFileName(s.nodeNumber);
}

void readDropFile(Session& s) {
    const Text name = dropFileName(s);
    if (!session::fileExists(s, name)) {
        reportMissing(s, name);
        session::appendLines(s, session::errorLogPath(s),
                             {"",
                              s.setUp.hostDirectory() + name + "<- NOT FOUND...NODE:" + digits(s.nodeNumber) +
                                  " -> " + " / " + terminal::dateText(s) + " at " + terminal::timeText(s),
                              session::hyphens(66)});
    }
    localLine(s, "");
    showFound(s, name);
    if (s.setUp.debug()) {
        showIntegrity(s, name);
    }
    {
        s.screen.setColour(10, 0);
        s.dropFile = door_files::readDropFile(name);
        s.timeLeftText = s.dropFile[DropLine::TimeLeft];
        s.portBaudText = s.dropFile[DropLine::PortBaud];
    }
    // A visit killed while it wrote the file back may have left its copy
    // where the file system has no unnamed files; the name is this node's.
    removeScratchCopies(name);
    // An account that can make no mail file, or a mail file the exit could
    // not append to, would be refused only at the exit, the caller's day
    // spent and his gains lost: refused now.
    players::checkMailFile(s);
    if (s.dropFile[DropLine::Rip] == "RIP YES") {
        localLine(s, "RIP ENABLED");
        s.ripEnabled = true;
    } else {
        localLine(s, "NO RIP");
    }
    s.callerName = s.dropFile[DropLine::RealFirstName] + " " + s.dropFile[DropLine::RealLastName];
    s.comPort = door_files::portNumber(s.dropFile[DropLine::ComPort]);
    if (s.setUp.debug()) {
        showFields(s);
    }
}

void nameCallerAhead(Session& s) {
    try {
        const door_files::DropFile file = door_files::readDropFile(dropFileName(s));
        s.dropFile[DropLine::RealFirstName] = file[DropLine::RealFirstName];
        s.dropFile[DropLine::RealLastName] = file[DropLine::RealLastName];
    } catch (const ProgramError&) {
        // Missing, short or no file at all: the ending goes on without them.
    }
}

void writeBackDropFile(Session& s) {
    const Text name = dropFileName(s);
    if (!session::fileExists(s, name)) {
        reportMissing(s, name);
        session::appendLines(
            s, session::errorLogPath(s),
            {"",
             s.setUp.gameDirectory() + name + "<- NOT FOUND...NODE:" + digits(s.nodeNumber) + " -> " +
                 "Can NOT update NODE.x INFO",
             " / " + terminal::dateText(s) + " at " + terminal::timeText(s), session::hyphens(66)});
    }
    localLine(s, "");
    door_files::DropFile file = s.dropFile;
    file[DropLine::TimeLeft] = s.timeLeftText;
    file[DropLine::PortBaud] = s.portBaudText;
    door_files::writeDropFile(name, file);
    showFound(s, name);
    localLine(s, "", 15);
}

}  // namespace sky::frame
