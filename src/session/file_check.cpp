#include "session/file_check.hpp"

#include "base/endings.hpp"
#include "base/files.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::session {

namespace {

void reportMissing(Session& s, std::string_view name) {
    terminal::localBell(s, s.release.fileCheck.missingFileBells);
    terminal::localLine(s, Text(name) + " not found");
}

}  // namespace

bool fileExists(Session& s, std::string_view name) {
    try {
        if (openAndMeasure(name) > 0) {
            return true;
        }
    } catch (const ProgramError& error) {
        // The trap shows only a code; the name and the reason are here.
        reportFileFailure(s, "cannot open", name, error);
        throw;
    }
    removeIfEmpty(name);
    reportMissing(s, name);
    try {
        appendLines(s, errorLogPath(s), {Text(name) + " <<----- NOT FOUND  " + terminal::dateText(s)});
    } catch (const ProgramError&) {
        // Nowhere to record it: say it once more and stop.
        reportMissing(s, name);
        tellSystemLog(s, Severity::Error, plainAscii(name) + " not found; the error log could not record it");
        throw ProgramEnded{};
    }
    terminal::waitSeconds(s, 2);
    return false;
}

}  // namespace sky::session
