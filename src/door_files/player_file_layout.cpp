#include "door_files/player_file_layout.hpp"

#include <algorithm>

#include "base/texts.hpp"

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

namespace {

// The record's layout, one table for both directions.
struct TextField {
    std::string PlayerRecord::*field;
    std::size_t offset;
    std::size_t width;
};

struct IntegerField {
    std::int16_t PlayerRecord::*field;
    std::size_t offset;
};

constexpr std::array<TextField, 4> textFields{{
    {&PlayerRecord::bbsName, 0, nameWidth},
    {&PlayerRecord::account, 30, accountWidth},
    {&PlayerRecord::lastPlayed, 33, dateWidth},
    {&PlayerRecord::handle, 55, handleWidth},
}};

constexpr std::array<IntegerField, 7> integerFields{{
    {&PlayerRecord::reserved1, 43},
    {&PlayerRecord::reserved2, 45},
    {&PlayerRecord::reserved3, 47},
    {&PlayerRecord::reserved4, 49},
    {&PlayerRecord::reserved5, 51},
    {&PlayerRecord::reserved6, 53},
    {&PlayerRecord::reserved7, 85},
}};

}  // namespace

std::string fieldText(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

bool sameName(std::string_view stored, std::string_view caller) {
    const std::string_view a = trim(stored.substr(0, nameWidth));
    const std::string_view b = trim(caller.substr(0, nameWidth));
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&upper](char x, char y) { return upper(x) == upper(y); });
}

std::array<char, playerRecordSize> encode(const PlayerRecord& record) {
    std::array<char, playerRecordSize> bytes{};
    for (const TextField& text : textFields) {
        const std::string value = fieldText(record.*text.field, text.width);
        std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(text.offset));
    }
    for (const IntegerField& integer : integerFields) {
        const auto value = static_cast<std::uint16_t>(record.*integer.field);
        bytes[integer.offset] = static_cast<char>(value & 0xFF);
        bytes[integer.offset + 1] = static_cast<char>(value >> 8);
    }
    return bytes;
}

PlayerRecord decode(std::string_view bytes) {
    PlayerRecord record;
    for (const TextField& text : textFields) {
        record.*text.field = std::string(bytes.substr(text.offset, text.width));
    }
    for (const IntegerField& integer : integerFields) {
        const auto low = static_cast<std::uint8_t>(bytes[integer.offset]);
        const auto high = static_cast<std::uint8_t>(bytes[integer.offset + 1]);
        record.*integer.field = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return record;
}

}  // namespace sky::door_files
