#include "platform/syslog_writer.hpp"

#include <syslog.h>

#include <algorithm>

namespace sky::platform {

LinuxSystemLog::LinuxSystemLog(std::string_view programName) : tag_(programName) {
    // Connected at the first report: a door that has nothing to say never
    // touches the socket. No LOG_CONS and no LOG_PERROR: the console and
    // standard error may be the caller's.
    ::openlog(tag_.c_str(), LOG_PID, LOG_USER);
}

LinuxSystemLog::~LinuxSystemLog() {
    ::closelog();
}

void LinuxSystemLog::report(Severity severity, std::string_view line) {
    const int priority = severity == Severity::Error ? LOG_ERR : LOG_WARNING;
    // The line is text, never the format; a line is short, and one that is
    // not is cut where syslog would cut it.
    constexpr std::size_t longest = 4096;
    ::syslog(priority, "%.*s", static_cast<int>(std::min(line.size(), longest)), line.data());
}

}  // namespace sky::platform
