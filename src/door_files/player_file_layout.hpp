// SKYHOL.DAT's shape: records of a fixed size, numbered from 1 up to what a
// 16-bit number counts, and read a block of records at a time. What a
// record holds is players/player_record.hpp's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

}  // namespace sky::door_files
