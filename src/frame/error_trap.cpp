#include "frame/error_trap.hpp"

#include <array>

#include "base/endings.hpp"
#include "base/numbers.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::frame {

namespace {

struct Description {
    int code;
    std::string_view text;
};

constexpr std::array<Description, 5> descriptions{{
    {errors::fileNotFound, "File NOT found"},
    {errors::deviceIoError, "Com Port I/O Error"},
    {errors::inputPastEnd, ""},
    {errors::badFileName, "Bad File Name Specified"},
    {errors::permissionDenied, "Permission Denied"},
}};

// The old program's trap named the line that failed; this one has no line
// numbers and says 0, as the old one did outside numbered lines.
constexpr int failedLine = 0;

void show(Session& s, std::string_view text, std::int16_t colour) {
    terminal::printColour(s, {.text = text, .colour = colour, .lineEnd = true});
}

}  // namespace

// A code not in the table gives the same empty text as 62, so error 7 is logged with nothing after
// the arrow.
std::string_view errorDescription(int code) {
    for (const Description& entry : descriptions) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return "";
}

void onProgramError(Session& s, int code, int cause) {
    const int location = failedLine;
    show(s, "Please notify SYSOP: Pgm failure in " + s.programTitle, 13);
    show(s, "Error " + numberText(code) + " in line " + numberText(location), 13);
    const std::string_view description = errorDescription(code);
    try {
        session::appendLines(
            s, session::nodeLogPath(s),
            {"",
             s.programTitle + " ERROR" + numberItem(code) + " at line" + numberItem(location) + "on " +
                 terminal::dateText(s) + " at " + terminal::timeText(s),
             "ERROR -----> " + Text(description), session::hyphens(65)});
    } catch (const ProgramError&) {
        // The trap itself failed: end at once, the error in the system log
        // since the node log could not take it.
        const ProgramError unlogged{code, cause};
        session::tellSystemLog(s, session::Severity::Error,
                               "ended on error " + digits(code) + " (" + session::failureReason(unlogged) +
                                   "); the node log could not record it");
        throw ProgramEnded{};
    }
    const std::array farewell{
        terminal::line(description, 15),
        terminal::line("", 15),
        terminal::line("\xAE Returning to LORD -- Please Wait \xAF", 10),
        terminal::line("", 15),
    };
    terminal::printTexts(s, farewell);
    terminal::waitSeconds(s, 1);
}

}  // namespace sky::frame
