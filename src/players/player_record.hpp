// One caller's record in SKYHOL.DAT: 87 bytes of space-padded texts and
// little-endian 16-bit integers, the same on every machine that shares it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door_files/player_file_layout.hpp"

namespace sky::players {

inline constexpr std::size_t recordSize = door_files::playerRecordSize;
inline constexpr std::size_t nameWidth = 30;
inline constexpr std::size_t accountWidth = 3;
inline constexpr std::size_t dateWidth = 10;
inline constexpr std::size_t handleWidth = 30;

// Texts are held at their field's width, padding included, as read.
struct PlayerRecord {
    std::string bbsName = std::string(nameWidth, ' ');
    std::string account = std::string(accountWidth, ' ');
    std::string lastPlayed = std::string(dateWidth, ' ');
    // Kept for the host's tools; the door only carries them along.
    std::int16_t reserved1 = 1;
    std::int16_t reserved2 = 1;
    std::int16_t reserved3 = 1;
    std::int16_t reserved4 = 1;
    std::int16_t reserved5 = 0;
    std::int16_t reserved6 = 1;
    std::string handle = std::string(handleWidth, ' ');
    std::int16_t reserved7 = 1;

    friend bool operator==(const PlayerRecord&, const PlayerRecord&) = default;
};

// `text` cut at `width` or padded with blanks up to it.
std::string fieldText(std::string_view text, std::size_t width);

// Names match as search keys: in upper case (a to z only) and without the
// blanks around them. A name longer than the field is known by what the
// field keeps of it.
bool sameName(std::string_view stored, std::string_view caller);

std::array<char, recordSize> encode(const PlayerRecord& record);
// `bytes` holds exactly one record.
PlayerRecord decode(std::string_view bytes);

}  // namespace sky::players
