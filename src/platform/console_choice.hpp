// Which terminal is the sysop's: the node's own terminal when the process has
// one that is not the caller's line, else none (headless).
#pragma once

#include <cstdint>
#include <optional>

namespace sky::platform {

enum class LineKind : std::uint8_t {
    Local,   // nobody remote: standard input and output are the node's
    Stdio,   // the caller is on standard input and output
    Serial,  // the caller is on a serial port
};

enum class ConsoleSource : std::uint8_t { Headless, Stdio, DevTty };

// The terminal devices behind the descriptors; nothing for a non-terminal
// (or a /dev/tty that does not open).
struct TerminalFacts {
    std::optional<std::uint64_t> stdinDevice;
    std::optional<std::uint64_t> stdoutDevice;
    std::optional<std::uint64_t> devTtyDevice;
};

ConsoleSource chooseConsole(LineKind kind, const TerminalFacts& facts);

}  // namespace sky::platform
