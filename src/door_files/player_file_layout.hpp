// SKYHOL.DAT's shape: records of a fixed size, numbered from 1 up to what a
// 16-bit number counts, and read a block of records at a time. A record is
// 87 bytes of space-padded texts and little-endian 16-bit integers, the same
// on every machine that shares the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace sky::door_files {

inline constexpr std::size_t playerRecordSize = 87;
inline constexpr std::int16_t mostPlayerRecords = 32767;

// The records a file of `length` bytes numbers: its whole ones, no more
// than mostPlayerRecords. Bytes after them belong to no record.
std::int16_t numberedRecords(std::int64_t length);

// Where record `number` starts.
std::int64_t recordOffset(std::int16_t number);

// A file's records a block at a time, in constant memory. Records asked
// for in order read the file in order, a block after the one before.
class PlayerRecordBlocks {
public:
    // Up to `size` bytes at `offset` into `buffer`; how many there were.
    using ReadAt = std::function<std::size_t(std::int64_t offset, char* buffer, std::size_t size)>;

    PlayerRecordBlocks(ReadAt readAt, std::int16_t count) : readAt_(std::move(readAt)), count_(count) {}

    // Record `number`, 1 to the count given; bytes the file no longer holds
    // (cut short meanwhile) read as blanks.
    std::string_view record(std::int16_t number);

    static constexpr std::size_t blockRecords = 64;

private:
    ReadAt readAt_;
    std::int16_t count_;
    std::array<char, blockRecords * playerRecordSize> block_{};
    std::size_t first_ = 0;
    std::size_t held_ = 0;
};

// One caller's record, its fields' widths first.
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

std::array<char, playerRecordSize> encode(const PlayerRecord& record);
// `bytes` holds exactly one record.
PlayerRecord decode(std::string_view bytes);

}  // namespace sky::door_files
