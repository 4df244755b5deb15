// The system log through syslog(3): the program's name as its tag, with the
// process id, in the user facility, so `journalctl -t skyhol57` or
// /var/log/syslog shows the lines. Nothing goes to standard error or the
// console, either of which may be the caller's line.
#pragma once

#include <string>
#include <string_view>

#include "terminal/devices.hpp"

namespace sky::platform {

class LinuxSystemLog final : public terminal::SystemLog {
public:
    explicit LinuxSystemLog(std::string_view programName);
    ~LinuxSystemLog() override;
    LinuxSystemLog(const LinuxSystemLog&) = delete;
    LinuxSystemLog& operator=(const LinuxSystemLog&) = delete;

    void report(Severity severity, std::string_view line) override;

private:
    // openlog keeps the pointer, not the text.
    std::string tag_;
};

}  // namespace sky::platform
