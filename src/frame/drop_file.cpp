#include "frame/drop_file.hpp"

#include <array>
#include <functional>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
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

constexpr std::size_t lineCount = dropFileLines;

// The fourteen lines in file order, with whether the exit writes them back
// without their leading blanks.
struct DropLine {
    Text Session::*field;
    bool trimmedOnExit;
};

constexpr std::array<DropLine, lineCount> dropLines{{
    {&Session::lordAccount, false},
    {&Session::graphicsText, false},
    {&Session::ripText, false},
    {&Session::fairyText, false},
    {&Session::timeLeftText, true},
    {&Session::lordHandle, false},
    {&Session::realFirstName, false},
    {&Session::realLastName, false},
    {&Session::comPortText, true},
    {&Session::remoteBaudText, true},
    {&Session::portBaudText, true},
    {&Session::fossilText, false},
    {&Session::hostStatusText, false},
    {&Session::gameModeText, false},
}};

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
        const auto close = line.find('"', 1);
        item = Text(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
        line = close == std::string_view::npos ? std::string_view{} : line.substr(close + 1);
    } else {
        item = Text(line.substr(0, line.find(',')));
    }
    const auto comma = line.find(',');
    line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
    return comma != std::string_view::npos;
}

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
        {"LORD ACCOUNT # : ", s.lordAccount},
        {"      GRAPHICS : ", s.graphicsText},
        {"           RIP : ", s.ripText},
        {"         FAIRY : ", s.fairyText},
        {"      TIMELEFT : ", s.timeLeftText},
        {"   LORD HANDLE : ", s.lordHandle},
        {"     REALFIRST : ", s.realFirstName},
        {"      REALLAST : ", s.realLastName},
        {"      COM PORT : ", numberItem(s.comPort)},
        {"   REMOTE BAUD : ", s.remoteBaudText},
        {"     PORT BAUD : ", s.portBaudText},
        {"        FOSSIL : ", s.fossilText},
        {"       LORD IS : ", s.hostStatusText},
        {"  GAME MODE IS : ", s.gameModeText},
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
    return "INFO." + digits(s.nodeNumber);
}

std::array<Text, dropFileLines> readDropFileLines(std::string_view path) {
    std::array<Text, dropFileLines> lines;
    TextReader reader(path);
    for (Text& line : lines) {
        line = reader.nextLine();
    }
    return lines;
}

void readDropFile(Session& s) {
    const Text name = dropFileName(s);
    if (!session::fileExists(s, name)) {
        reportMissing(s, name);
        session::appendLines(s, session::errorLogPath(s),
                             {"",
                              s.hostDirectory + name + "<- NOT FOUND...NODE:" + digits(s.nodeNumber) +
                                  " -> " + " / " + terminal::dateText(s) + " at " + terminal::timeText(s),
                              session::hyphens(66)});
    }
    localLine(s, "");
    showFound(s, name);
    if (s.debugMode == 1) {
        showIntegrity(s, name);
    }
    {
        s.screen.setColour(10, 0);
        const auto lines = readDropFileLines(name);
        for (std::size_t i = 0; i < lineCount; ++i) {
            s.*dropLines[i].field = lines[i];
        }
    }
    // An account that can make no mail file, or a mail file the exit could
    // not append to, would be refused only at the exit, the caller's day
    // spent and his gains lost: refused now.
    players::checkMailFile(s);
    if (s.ripText == "RIP YES") {
        localLine(s, "RIP ENABLED");
        s.ripEnabled = 1;
    } else {
        localLine(s, "NO RIP");
    }
    s.callerName = s.realFirstName + " " + s.realLastName;
    s.comPort = toInt16(numericValue(trim(s.comPortText)));
    if (s.debugMode == 1) {
        showFields(s);
    }
}

void nameCallerAhead(Session& s) {
    try {
        const auto lines = readDropFileLines(dropFileName(s));
        for (std::size_t i = 0; i < lineCount; ++i) {
            if (dropLines[i].field == &Session::realFirstName ||
                dropLines[i].field == &Session::realLastName) {
                s.*dropLines[i].field = lines[i];
            }
        }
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
             s.gameDirectory + name + "<- NOT FOUND...NODE:" + digits(s.nodeNumber) + " -> " +
                 "Can NOT update NODE.x INFO",
             " / " + terminal::dateText(s) + " at " + terminal::timeText(s), session::hyphens(66)});
    }
    localLine(s, "");
    Text contents;
    for (const DropLine& line : dropLines) {
        const Text& value = s.*line.field;
        contents.append(line.trimmedOnExit ? trimLeft(value) : std::string_view(value)).append("\r\n");
    }
    replaceFile(name, contents);
    showFound(s, name);
    localLine(s, "", 15);
}

}  // namespace sky::frame
