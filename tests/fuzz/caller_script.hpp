// Arbitrary caller and sysop activity from fuzz bytes: each two-byte record
// is a pause and a key. A pause with its high bit set sends the key to the
// node's keyboard instead of the line (0xF1, 0xF2 and 0xFA there are F1, F2
// and F10), and a pause of 0xFF asks the node to shut down. Pauses of 0 let
// bytes arrive together.
#pragma once

#include <cstdint>

#include "doubles/scripted_console.hpp"
#include "doubles/scripted_line.hpp"
#include "fuzz_input.hpp"

namespace sky::fuzz {

inline terminal::LocalKey localKey(std::uint8_t byte) {
    switch (byte) {
        case 0xF1:
            return {terminal::KeyKind::F1, 0};
        case 0xF2:
            return {terminal::KeyKind::F2, 0};
        case 0xFA:
            return {terminal::KeyKind::F10, 0};
        default:
            return {terminal::KeyKind::Byte, byte};
    }
}

// Schedules the records from `atMs` on, each pause a step of `stepMs`.
inline void scriptCaller(FuzzInput& input, testing::ScriptedLine& line, testing::ScriptedConsole& console,
                         std::int64_t atMs, std::int64_t stepMs) {
    while (!input.empty()) {
        const std::uint8_t pause = input.byte();
        const std::uint8_t key = input.byte();
        atMs += (pause & 0x7F) * stepMs;
        if (pause == 0xFF) {
            console.closeAt(atMs);
        } else if ((pause & 0x80) != 0) {
            console.press(atMs, localKey(key));
        } else {
            line.arrive(atMs, std::string(1, static_cast<char>(key)));
        }
    }
}

}  // namespace sky::fuzz
