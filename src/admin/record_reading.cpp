#include "admin/record_reading.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "admin/tool.hpp"
#include "base/files.hpp"
#include "base/texts.hpp"
#include "base/utf8.hpp"
#include "door_files/player_file_layout.hpp"
#include "terminal/calendar.hpp"
#include "terminal/cp437.hpp"
#include "terminal/time.hpp"

namespace sky::admin {

namespace {

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::int64_t forEachRecord(std::string_view path,
                           const std::function<void(std::int16_t, const players::PlayerRecord&)>& each) {
    // Under the door's shared lock: read beside searching nodes, never
    // while a record is appended or the file rewritten.
    RawReader reader(path, true);
    const std::int16_t whole = door_files::numberedRecords(reader.length());
    // Asked for in order, the blocks are read in order: the reader's next
    // bytes are the ones at the offset asked for.
    door_files::PlayerRecordBlocks blocks(
        [&reader](std::int64_t, char* buffer, std::size_t size) { return reader.read(buffer, size).size(); },
        whole);
    for (int number = 1; number <= whole; ++number) {
        const auto at = static_cast<std::int16_t>(number);
        each(at, players::decode(blocks.record(at)));
    }
    return reader.length() -
           static_cast<std::int64_t>(whole) * static_cast<std::int64_t>(door_files::playerRecordSize);
}

void requirePlayerFile(const std::string& path) {
    struct stat existing {};
    if (::stat(resolveName(path).c_str(), &existing) != 0) {
        throw Failure{"no player file " + path + ": the first caller's visit makes it"};
    }
}

std::string nameInFile(std::string_view typed, bool utf8) {
    if (!utf8) {
        return std::string(typed);
    }
    std::string name;
    std::string_view rest = typed;
    while (!rest.empty()) {
        const std::string_view before = rest;
        const std::optional<char32_t> code = takeCodePoint(rest);
        const std::optional<std::uint8_t> byte = code ? terminal::unicodeToCp437(*code) : std::nullopt;
        if (!byte) {
            // Not a PC glyph: no stored name can hold it, so keep the byte.
            name.push_back(before.front());
            rest = before.substr(1);
            continue;
        }
        name.push_back(static_cast<char>(*byte));
    }
    return name;
}

std::optional<std::int64_t> dateDay(std::string_view text) {
    if (text.size() != 10 || text[2] != '-' || text[5] != '-' || !isDigits(text.substr(0, 2)) ||
        !isDigits(text.substr(3, 2)) || !isDigits(text.substr(6, 4))) {
        return std::nullopt;
    }
    const int month = number(text.substr(0, 2));
    const int day = number(text.substr(3, 2));
    const int year = number(text.substr(6, 4));
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    return terminal::dayNumber(year, month, day);
}

std::string dateText(std::int64_t day) {
    const terminal::CivilDate date = terminal::civilDate(day);
    return terminal::dateText(date.year, date.month, date.day);
}

}  // namespace sky::admin
