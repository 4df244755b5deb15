#include "platform/line_opener.hpp"

#include <poll.h>
#include <unistd.h>

#include "platform/null_line.hpp"
#include "platform/serial_line.hpp"
#include "platform/stdio_line.hpp"

namespace sky::platform {

LineKind lineKindFor(const terminal::LineSettings& settings) {
    if (settings.port == 0) {
        return LineKind::Local;
    }
    return settings.fossil ? LineKind::Stdio : LineKind::Serial;
}

std::string serialDevicePath(int port) {
    if (port < 1 || port > 4) {
        return {};
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

terminal::OpenedLine LinuxLineOpener::open(const terminal::LineSettings& settings) {
    switch (lineKindFor(settings)) {
        case LineKind::Local:
            return {std::make_unique<NullLine>(), {}};
        case LineKind::Stdio:
            return {std::make_unique<StdioLine>(STDIN_FILENO, STDOUT_FILENO, events_), {}};
        case LineKind::Serial:
            break;
    }
    const std::string path = serialDevicePath(settings.port);
    auto serial = std::make_unique<SerialLine>(path, events_);
    if (!serial->opened()) {
        // A port past COM4 has no device to name.
        return {nullptr, {path.empty() ? "COM" + std::to_string(settings.port) : path, serial->openError()}};
    }
    return {std::move(serial), {}};
}

bool LinuxLineOpener::callerLeft(const terminal::LineSettings& settings) {
    if (lineKindFor(settings) != LineKind::Stdio) {
        return false;
    }
    // A pipe whose writer is gone hangs up; a socket the caller shut reads
    // its end, seen as POLLRDHUP without taking any byte typed before it.
    pollfd input{STDIN_FILENO, POLLRDHUP, 0};
    return ::poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace sky::platform
