// Opens the caller's line the way the door was asked to.
#pragma once

#include <memory>
#include <string>

#include "platform/console_choice.hpp"
#include "platform/node_events.hpp"
#include "terminal/devices.hpp"

namespace sky::platform {

// Port 0 is a local logon whatever else is asked.
LineKind lineKindFor(const terminal::LineSettings& settings);
// COM1..COM4 as /dev/ttyS0..3; empty for any other port.
std::string serialDevicePath(int port);

// A serial port that does not exist or is no terminal cannot be opened; the
// failure names the device and the errno.
class LinuxLineOpener final : public terminal::LineOpener {
public:
    explicit LinuxLineOpener(std::shared_ptr<NodeEvents> events) : events_(std::move(events)) {}

    terminal::OpenedLine open(const terminal::LineSettings& settings) override;
    // Told only of standard input, where a hang-up shows without a read; a
    // serial port is not opened to learn it.
    bool callerLeft(const terminal::LineSettings& settings) override;

private:
    std::shared_ptr<NodeEvents> events_;
};

}  // namespace sky::platform
