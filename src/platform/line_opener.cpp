#include "platform/line_opener.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/null_line.hpp"
#include "platform/serial_line.hpp"
#include "platform/stdio_line.hpp"
#include "platform/terminal_mode.hpp"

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

LinuxLineOpener::LinuxLineOpener(std::shared_ptr<NodeEvents> events, LocalConsole& console)
    : events_(std::move(events)), console_(console) {}

void LinuxLineOpener::decideConsole(LineKind kind) {
    if (console_.decided()) {
        return;
    }
    TerminalFacts facts;
    facts.stdinDevice = terminalDevice(STDIN_FILENO);
    facts.stdoutDevice = terminalDevice(STDOUT_FILENO);
    const int tty = kind == LineKind::Local ? -1 : ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    facts.devTtyDevice = terminalDevice(tty);
    const ConsoleSource source = chooseConsole(kind, facts);
    if (source != ConsoleSource::DevTty && tty >= 0) {
        ::close(tty);
    }
    switch (source) {
        case ConsoleSource::DevTty:
            console_.attach(tty, tty, true);
            break;
        case ConsoleSource::Stdio:
            console_.attach(facts.stdinDevice ? STDIN_FILENO : -1, facts.stdoutDevice ? STDOUT_FILENO : -1,
                            false);
            break;
        case ConsoleSource::Headless:
            console_.attachHeadless();
            break;
    }
}

std::unique_ptr<terminal::Line> LinuxLineOpener::open(const terminal::LineSettings& settings) {
    const LineKind kind = lineKindFor(settings);
    decideConsole(kind);
    switch (kind) {
        case LineKind::Local:
            return std::make_unique<NullLine>();
        case LineKind::Stdio:
            return std::make_unique<StdioLine>(STDIN_FILENO, STDOUT_FILENO, events_);
        case LineKind::Serial:
            break;
    }
    return std::make_unique<SerialLine>(serialDevicePath(settings.port), events_);
}

}  // namespace sky::platform
