// Which terminal is the sysop's. It is chosen before the door shows its
// first line, from the drop file read ahead, and it is never one that may be
// the caller's line: when in doubt the view goes nowhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky::platform {

enum class LineKind : std::uint8_t {
    Local,   // nobody remote: standard input and output are the node's
    Stdio,   // the caller is on standard input and output
    Serial,  // the caller is on a serial port
};

// The sysop's own say, from SKYHOL_CONSOLE: unset or empty for the automatic
// choice, "none" for no view, else the path of a terminal.
struct ConsoleSetting {
    enum class Mode : std::uint8_t { Automatic, None, Named } mode = Mode::Automatic;
    std::string path;
};
ConsoleSetting consoleSettingFrom(const char* value);

enum class ConsoleSource : std::uint8_t { Headless, Stdio, DevTty, Named };

// The terminal devices behind the descriptors and paths; nothing for a
// non-terminal (or one that does not open).
struct TerminalFacts {
    std::optional<std::uint64_t> stdinDevice;
    std::optional<std::uint64_t> stdoutDevice;
    std::optional<std::uint64_t> devTtyDevice;
    std::optional<std::uint64_t> namedDevice;   // the setting's path
    std::optional<std::uint64_t> serialDevice;  // the port the drop file names
};

// `kind` is empty when the drop file could not be read ahead: then the
// caller may be on standard input and output.
ConsoleSource chooseConsole(std::optional<LineKind> kind, const ConsoleSetting& setting,
                            const TerminalFacts& facts);

// The caller's line as INFO.<node> in the current directory names it, read
// the way the door will read it: port (line 9) and FOSSIL (line 12). Empty
// when the command line or the file gives no answer.
struct LineAhead {
    LineKind kind = LineKind::Stdio;
    int port = 0;
};
std::optional<LineAhead> readLineAhead(std::string_view commandTail);

}  // namespace sky::platform
