#include "session/logs.hpp"

#include <algorithm>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::session {

using terminal::dateText;
using terminal::timeText;

Text nodeLogPath(std::string_view gameDirectory, std::int16_t node) {
    return Text(gameDirectory) + "NODE" + digits(node) + ".LOG";
}

Text errorLogPath(std::string_view gameDirectory) {
    return Text(gameDirectory) + "SKYHOL.ERR";
}

Text sysopLogPath(std::string_view gameDirectory) {
    return Text(gameDirectory) + "SYSOP.LOG";
}

Text nodeLogPath(const Session& s) {
    return nodeLogPath(s.setUp.gameDirectory(), s.nodeNumber);
}

Text errorLogPath(const Session& s) {
    return errorLogPath(s.setUp.gameDirectory());
}

Text sysopLogPath(const Session& s) {
    return sysopLogPath(s.setUp.gameDirectory());
}

Text hyphens(std::size_t count) {
    return Text(count, '-');
}

void appendLog(Session& s, std::string_view path, std::string_view block) {
    try {
        appendBlock(path, block);
    } catch (const ProgramError& error) {
        // The one place the sysop may still learn of it.
        reportFileFailure(s, "cannot append to", path, error);
        throw;
    }
}

void appendLines(Session& s, std::string_view path, std::initializer_list<std::string_view> lines) {
    Text block;
    for (const std::string_view line : lines) {
        // The CR LF goes on after visibleText, which therefore handles only the line's own
        // characters.
        block.append(visibleText(line)).append("\r\n");
    }
    appendLog(s, path, block);
}

namespace {

Text entryLine(Session& s, EntryLine entry) {
    const bool fossil = s.lineSettings.fossil && s.release.entryLog.fossilVariant;
    switch (entry) {
        case EntryLine::Rule:
            return hyphens(66);
        case EntryLine::Board:
            return "      BBS : " + s.setUp.boardName();
        case EntryLine::User:
            return "     USER : " + s.callerName + " entered SKYHOLLOW IGM on " + dateText(s);
        case EntryLine::Time:
            return "     TIME : " + timeText(s);
        case EntryLine::UserBaud:
            return fossil ? "USER BAUD : FOSSIL ACTIVE"
                          : "USER BAUD : " + s.dropFile[door_files::DropLine::RemoteBaud] + " bps";
        case EntryLine::BoardBaud:
            return fossil ? " BBS BAUD : FOSSIL ACTIVE" : " BBS BAUD : " + s.portBaudText + " bps";
        case EntryLine::Port:
            return fossil ? "     PORT : FOSSIL ACTIVE" : "     PORT : " + numberText(s.comPort);
        case EntryLine::Irq:
            return fossil ? "      IRQ : FOSSIL ACTIVE" : "      IRQ : " + numberText(s.lineSettings.irq);
        case EntryLine::Node:
            return "     NODE : " + numberText(s.nodeNumber);
    }
    return {};
}

void appendEntryBlock(Session& s) {
    Text block;
    for (const EntryLine entry : s.release.entryLog.lines) {
        block.append(visibleText(entryLine(s, entry))).append("\r\n");
    }
    appendLog(s, nodeLogPath(s), block);
}

}  // namespace

void writeEntryLog(Session& s) {
    if (s.setUp.logWriting()) {
        terminal::localLine(s, "");
        terminal::localLine(s, "Log writing ON", 13);
        terminal::localLine(s, "", 15);
        if (s.setUp.debug()) {
            terminal::waitSeconds(s, 1);
        }
        appendEntryBlock(s);
    } else {
        terminal::localLine(s, "");
        terminal::localLine(s, "Log writing OFF", 13);
        terminal::localLine(s, "", 15);
    }
}

// Does not test logWritingText as writeEntryLog does, and neither does appendCarrierLine: a call
// always tries to write.
void appendExitBlock(Session& s) {
    appendLines(s, nodeLogPath(s),
                {"     USER : " + s.callerName + " exited SKYHOLLOW IGM on " + dateText(s),
                 "     TIME : " + timeText(s), " TIMELEFT : " + s.timeLeftText, "", hyphens(73), ""});
}

void appendCarrierLine(Session& s) {
    appendLines(
        s, nodeLogPath(s),
        {"LOSS OF CARRIER...NODE:" + digits(s.nodeNumber) + " -> " +
         "User : " + s.dropFile[door_files::DropLine::RealFirstName] + " " +
         s.dropFile[door_files::DropLine::RealLastName] + " / " + dateText(s) + " at " + timeText(s)});
}

}  // namespace sky::session
