#include "session/system_log.hpp"

#include <algorithm>
#include <cstring>

#include "base/numbers.hpp"
#include "session/session.hpp"

namespace sky::session {

namespace {

// A visit that keeps failing cannot fill memory with what it told.
constexpr std::size_t mostLinesTold = 32;

}  // namespace

Text failureReason(const ProgramError& error) {
    if (!error.refusedLink.empty()) {
        return "a symbolic link of another user, not followed";
    }
    if (error.cause != 0) {
        return std::strerror(error.cause);
    }
    switch (error.code) {
        case errors::inputPastEnd:
            return "the file ends too early";
        case errors::badFileName:
            return "no file can have that name";
        case errors::pathFileAccessError:
            return "not an ordinary file";
        default:
            return "error " + digits(error.code);
    }
}

void tellSystemLog(Session& s, Severity severity, std::string_view line) {
    Text told = "node " + digits(s.nodeNumber) + ": " + Text(line);
    // The whole line is compared, so the same failure on another file counts as new. After 32
    // different lines further ones are dropped silently.
    if (std::find(s.systemLogLines.begin(), s.systemLogLines.end(), told) != s.systemLogLines.end() ||
        s.systemLogLines.size() >= mostLinesTold) {
        return;
    }
    // Must come before the move below, which gives the text away.
    s.dev.systemLog.report(severity, told);
    s.systemLogLines.push_back(std::move(told));
}

void reportFileFailure(Session& s, std::string_view doing, std::string_view path, const ProgramError& error) {
    tellSystemLog(s, Severity::Error, Text(doing) + " " + plainAscii(path) + ": " + failureReason(error));
}

void reportLineFailure(Session& s, const terminal::LineFailure& failure) {
    const Text port = "COM" + digits(s.comPort);
    const Text where = failure.device == port ? port : port + ", " + plainAscii(failure.device);
    tellSystemLog(s, Severity::Error,
                  "cannot open the caller's line " + where + ": " +
                      failureReason({.code = errors::deviceIoError, .cause = failure.cause}));
}

}  // namespace sky::session
