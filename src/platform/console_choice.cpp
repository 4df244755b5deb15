#include "platform/console_choice.hpp"

namespace sky::platform {

ConsoleSource chooseConsole(LineKind kind, const TerminalFacts& facts) {
    const bool stdioTerminal = facts.stdinDevice || facts.stdoutDevice;
    switch (kind) {
        case LineKind::Local:
            return stdioTerminal ? ConsoleSource::Stdio : ConsoleSource::Headless;
        case LineKind::Stdio:
            // A BBS often makes the caller's terminal the controlling one; then
            // /dev/tty is the caller, not the sysop.
            if (facts.devTtyDevice && facts.devTtyDevice != facts.stdinDevice &&
                facts.devTtyDevice != facts.stdoutDevice) {
                return ConsoleSource::DevTty;
            }
            return ConsoleSource::Headless;
        case LineKind::Serial:
            if (stdioTerminal) {
                return ConsoleSource::Stdio;
            }
            return facts.devTtyDevice ? ConsoleSource::DevTty : ConsoleSource::Headless;
    }
    return ConsoleSource::Headless;
}

}  // namespace sky::platform
