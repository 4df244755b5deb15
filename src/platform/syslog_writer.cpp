#include "platform/syslog_writer.hpp"

#include <syslog.h>

#include <algorithm>

namespace sky::platform {

LinuxSystemLog::LinuxSystemLog(std::string_view programName, Facility facility) : tag_(programName) {
    // Connected at the first report: a door that has nothing to say never
    // touches the socket. No LOG_CONS and no LOG_PERROR: the console and
    // standard error may be the caller's.
    ::openlog(tag_.c_str(), LOG_PID, facility == Facility::Daemon ? LOG_DAEMON : LOG_USER);
}

LinuxSystemLog::~LinuxSystemLog() {
    ::closelog();
}

void LinuxSystemLog::report(Severity severity, std::string_view line) {
    tell(severity == Severity::Error ? Priority::Error : Priority::Warning, line);
}

void LinuxSystemLog::tell(Priority priority, std::string_view line) {
    constexpr int priorities[] = {LOG_INFO, LOG_NOTICE, LOG_WARNING, LOG_ERR};
    // The line is text, never the format; a line is short, and one that is
    // not is cut where syslog would cut it.
    constexpr std::size_t longest = 4096;
    ::syslog(priorities[static_cast<std::size_t>(priority)], "%.*s",
             static_cast<int>(std::min(line.size(), longest)), line.data());
}

}  // namespace sky::platform
