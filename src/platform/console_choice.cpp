#include "platform/console_choice.hpp"

#include <array>
#include <exception>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "door_files/drop_file_lines.hpp"

namespace sky::platform {

namespace {

bool same(const std::optional<std::uint64_t>& a, const std::optional<std::uint64_t>& b) {
    // Two missing devices do not count as equal; otherwise an unset value would look like the
    // caller's terminal.
    return a && b && *a == *b;
}

// Could `device` be the caller's terminal?
bool callers(const std::optional<std::uint64_t>& device, std::optional<LineKind> kind,
             const TerminalFacts& facts) {
    if (!device) {
        return false;
    }
    // An unknown kind is handled like stdio, the cautious reading. A local line matches neither
    // test, so no device counts as the caller's.
    if (!kind || *kind == LineKind::Stdio) {
        return same(device, facts.stdinDevice) || same(device, facts.stdoutDevice);
    }
    return *kind == LineKind::Serial && same(device, facts.serialDevice);
}

}  // namespace

ConsoleSetting consoleSettingFrom(const char* value) {
    if (value == nullptr || *value == '\0') {
        return {};
    }
    const std::string_view text(value);
    // Only lower-case none switches the console off; None would be taken as a device name.
    if (text == "none") {
        return {ConsoleSetting::Mode::None, {}};
    }
    return {ConsoleSetting::Mode::Named, std::string(text)};
}

ConsoleSource chooseConsole(std::optional<LineKind> kind, const ConsoleSetting& setting,
                            const TerminalFacts& facts) {
    switch (setting.mode) {
        case ConsoleSetting::Mode::None:
            return ConsoleSource::Headless;
        case ConsoleSetting::Mode::Named:
            // A named device that is missing or the caller's gives no console at all; it does not
            // fall back to the automatic choice.
            return facts.namedDevice && !callers(facts.namedDevice, kind, facts) ? ConsoleSource::Named
                                                                                 : ConsoleSource::Headless;
        case ConsoleSetting::Mode::Automatic:
            break;
    }
    const bool stdioTerminal = facts.stdinDevice || facts.stdoutDevice;
    const bool stdioFree =
        !callers(facts.stdinDevice, kind, facts) && !callers(facts.stdoutDevice, kind, facts);
    // On a stdio line where stdin and /dev/tty are both device 5, this is false and the automatic
    // choice ends as Headless.
    const bool devTtyFree = facts.devTtyDevice && !callers(facts.devTtyDevice, kind, facts);
    if (kind == LineKind::Local) {
        return stdioTerminal ? ConsoleSource::Stdio : ConsoleSource::Headless;
    }
    if (kind == LineKind::Serial && stdioTerminal && stdioFree) {
        return ConsoleSource::Stdio;
    }
    // A BBS often makes the caller's terminal the controlling one; then
    // /dev/tty is the caller, not the sysop.
    return devTtyFree ? ConsoleSource::DevTty : ConsoleSource::Headless;
}

std::optional<LineAhead> readLineAhead(std::string_view commandTail) {
    const std::string commandLine = upperCase(trimLeft(commandTail));
    if (commandLine.empty()) {
        return std::nullopt;  // refused before any file is read
    }
    const std::int16_t node = toInt16(numericValue(trim(commandLine)));
    door_files::DropFile file;
    try {
        file = door_files::readDropFile(door_files::dropFileName(node), door_files::DropLine::Fossil);
    } catch (const ProgramError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    LineAhead ahead;
    ahead.port = door_files::portNumber(file[door_files::DropLine::ComPort]);
    if (ahead.port == 0) {
        ahead.kind = LineKind::Local;
    } else {
        ahead.kind =
            door_files::fossilAsked(file[door_files::DropLine::Fossil]) ? LineKind::Stdio : LineKind::Serial;
    }
    return ahead;
}

}  // namespace sky::platform
