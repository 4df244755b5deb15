#include "door_files/player_file_layout.hpp"

#include <algorithm>

namespace sky::door_files {

std::int16_t numberedRecords(std::int64_t length) {
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(length / static_cast<std::int64_t>(playerRecordSize), 0, mostPlayerRecords));
}

std::int64_t recordOffset(std::int16_t number) {
    return (static_cast<std::int64_t>(number) - 1) * static_cast<std::int64_t>(playerRecordSize);
}

std::string_view PlayerRecordBlocks::record(std::int16_t number) {
    const auto index = static_cast<std::size_t>(number - 1);
    if (index < first_ || index >= first_ + held_) {
        first_ = index;
        const std::size_t wanted = std::min(blockRecords, static_cast<std::size_t>(count_) - index);
        const std::size_t got = readAt_(recordOffset(number), block_.data(), wanted * playerRecordSize);
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(got), block_.end(), ' ');
        held_ = wanted;
    }
    return {block_.data() + (index - first_) * playerRecordSize, playerRecordSize};
}

}  // namespace sky::door_files
