// SKYHOL.DEF, the sysop's ten-line set-up of the door: directories, board,
// sysop, log and debug switches, screen directory and encounter limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/texts.hpp"

namespace sky {
struct Session;
}

namespace sky::frame {

inline constexpr std::size_t configurationLines = 10;

// The ten lines as the door takes them, and what it makes of them.
struct SetUp {
    std::array<Text, configurationLines> lines;

    const Text& hostDirectory() const { return lines[0]; }
    const Text& gameDirectory() const { return lines[1]; }
    const Text& screenDirectory() const { return lines[8]; }
    Text sysopName() const;
    bool logWriting() const;
    bool debug() const;
    // Line 10 held to 5..50.
    std::int16_t encounterLimit() const;
};

// SKYHOL.DEF at `path`, read as the door reads it, nothing shown: error 53
// when missing, 62 when it has fewer than ten lines.
SetUp readSetUp(std::string_view path);

// Always returns; a missing file leaves every setting empty.
void readConfiguration(Session& s);

}  // namespace sky::frame
