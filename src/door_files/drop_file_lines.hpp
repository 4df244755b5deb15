// INFO.<node>, the host's fourteen-line drop file: its lines by name, read
// as the door reads them and written as the door writes it back, so that
// any program that makes one (a front door from a template) makes it alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/texts.hpp"

namespace sky::door_files {

// The lines in file order.
enum class DropLine : std::uint8_t {
    Account,
    Graphics,
    Rip,
    Fairy,
    TimeLeft,
    Handle,
    RealFirstName,
    RealLastName,
    ComPort,
    RemoteBaud,
    PortBaud,
    Fossil,
    HostStatus,
    GameMode,
};

inline constexpr std::size_t dropFileLineCount = 14;

struct DropFile {
    std::array<Text, dropFileLineCount> lines;

    Text& operator[](DropLine line) { return lines.at(static_cast<std::size_t>(line)); }
    const Text& operator[](DropLine line) const { return lines.at(static_cast<std::size_t>(line)); }
};

// "INFO." and the node number.
Text dropFileName(std::int16_t node);

// The fourteen lines at `path`: error 53 when missing, 62 when short.
DropFile readDropFile(std::string_view path);
// Only the lines up to `last`, the others left empty: a look ahead that
// needs no more fails on no more.
DropFile readDropFile(std::string_view path, DropLine last);

// The file's bytes as the door writes it: CR LF after each line, the
// minutes, the port and the two bauds without their leading blanks.
Text dropFileText(const DropFile& file);

// `path` replaced whole by dropFileText(file).
void writeDropFile(std::string_view path, const DropFile& file);

// The port line's number: 0 for a local logon, else the COM port.
std::int16_t portNumber(std::string_view portLine);

// The FOSSIL line's word for the FOSSIL driver: the caller on standard
// input and output.
inline constexpr std::string_view fossilDriver = "FOSSIL";

// Whether the FOSSIL line asks for the FOSSIL driver (the caller on
// standard input and output): trimmed, and letter case counting.
bool fossilAsked(std::string_view fossilLine);

}  // namespace sky::door_files
