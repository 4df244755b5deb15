#include "platform/line_opener.hpp"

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

std::unique_ptr<terminal::Line> LinuxLineOpener::open(const terminal::LineSettings& settings) {
    switch (lineKindFor(settings)) {
        case LineKind::Local:
            return std::make_unique<NullLine>();
        case LineKind::Stdio:
            return std::make_unique<StdioLine>(STDIN_FILENO, STDOUT_FILENO, events_);
        case LineKind::Serial:
            break;
    }
    auto serial = std::make_unique<SerialLine>(serialDevicePath(settings.port), events_);
    if (!serial->opened()) {
        return nullptr;
    }
    return serial;
}

}  // namespace sky::platform
