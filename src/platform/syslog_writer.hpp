// The system log through syslog(3): the program's name as its tag, with the
// process id, so `journalctl -t skyhol57` or /var/log/syslog shows the
// lines. The doors log in the user facility, the front door, a service, in
// the daemon one. Nothing goes to standard error or the console, either of
// which may be the caller's line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/devices.hpp"

namespace sky::platform {

class LinuxSystemLog final : public terminal::SystemLog {
public:
    enum class Facility : std::uint8_t { User, Daemon };
    // A service also tells what went well, which the seam's severities do
    // not cover.
    enum class Priority : std::uint8_t { Info, Notice, Warning, Error };

    explicit LinuxSystemLog(std::string_view programName, Facility facility = Facility::User);
    ~LinuxSystemLog() override;
    LinuxSystemLog(const LinuxSystemLog&) = delete;
    LinuxSystemLog& operator=(const LinuxSystemLog&) = delete;

    void report(Severity severity, std::string_view line) override;
    void tell(Priority priority, std::string_view line);

private:
    // openlog keeps the pointer, not the text.
    std::string tag_;
};

}  // namespace sky::platform
