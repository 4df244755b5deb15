// SKYHOL.DEF, the sysop's ten-line set-up of the door: directories, board,
// sysop, log and debug switches, screen directory and encounter limit.
// Held whole by the visit and by skyhol-admin; what the door makes of a
// line is said here once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/texts.hpp"

namespace sky::door_files {

// The lines in file order.
enum class SetUpLine : std::uint8_t {
    HostDirectory,
    GameDirectory,
    BoardName,
    SysopFirstName,
    SysopLastName,
    LogWriting,
    Debug,
    Reserved,
    ScreenDirectory,
    EncounterLimit,
};

inline constexpr std::size_t setUpLineCount = 10;

struct SetUp {
    std::array<Text, setUpLineCount> lines;
    // Whether there was a file to read: without one even the sysop's name
    // is empty, not a blank between two empty names.
    bool found = false;

    Text& operator[](SetUpLine line) { return lines.at(static_cast<std::size_t>(line)); }
    const Text& operator[](SetUpLine line) const { return lines.at(static_cast<std::size_t>(line)); }

    const Text& hostDirectory() const { return (*this)[SetUpLine::HostDirectory]; }
    const Text& gameDirectory() const { return (*this)[SetUpLine::GameDirectory]; }
    const Text& boardName() const { return (*this)[SetUpLine::BoardName]; }
    const Text& screenDirectory() const { return (*this)[SetUpLine::ScreenDirectory]; }
    // Both names in upper case, a blank between them.
    Text sysopName() const;
    // "YES" in any letter case.
    bool logWriting() const;
    bool debug() const;
    // The line's number held to 5..50.
    std::int16_t encounterLimit() const;
};

// SKYHOL.DEF at `path`, read as the door reads it: error 53 when missing,
// 62 when it has fewer than ten lines.
SetUp readSetUp(std::string_view path);

}  // namespace sky::door_files
