// Everything a door needs from the Linux machine it runs on, owned by main:
// the signal set-up, the sysop's console (chosen at once, before the door
// shows anything), the caller's line opener, the clock and the system log. Its destructor
// gives every terminal back as it was found.
#pragma once

#include <memory>
#include <string_view>

#include "platform/line_opener.hpp"
#include "platform/linux_clock.hpp"
#include "platform/local_console.hpp"
#include "platform/node_events.hpp"
#include "platform/shutdown_signals.hpp"
#include "platform/syslog_writer.hpp"
#include "terminal/devices.hpp"

namespace sky::platform {

class LinuxNode {
public:
    // `commandTail` finds the drop file whose line settings decide which
    // terminal may be the sysop's; `programName` tags the system log.
    LinuxNode(std::string_view commandTail, std::string_view programName);
    ~LinuxNode();
    LinuxNode(const LinuxNode&) = delete;
    LinuxNode& operator=(const LinuxNode&) = delete;

    terminal::LineOpener& lines() { return opener_; }
    terminal::ConsoleDevice& console() { return console_; }
    terminal::Clock& clock() { return clock_; }
    terminal::SystemLog& systemLog() { return systemLog_; }

private:
    std::shared_ptr<NodeEvents> events_;
    ShutdownSignals signals_;
    LocalConsole console_;
    LinuxLineOpener opener_;
    LinuxClock clock_;
    LinuxSystemLog systemLog_;
};

}  // namespace sky::platform
