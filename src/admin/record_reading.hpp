// SKYHOL.DAT as the sysop's tool reads it: record by record in constant
// memory, the names given on its command line matched as the door matches
// callers, and the dates it holds as days.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "players/player_record.hpp"

namespace sky::admin {

// Calls `each` with every whole record and its number, in order; returns
// the bytes after the last whole record. Error 53 when the file is missing.
std::int64_t forEachRecord(std::string_view path,
                           const std::function<void(std::int16_t, const players::PlayerRecord&)>& each);

// A Failure naming the player file when there is none.
void requirePlayerFile(const std::string& path);

// A name typed in the locale's character set, as the file holds it (CP437).
std::string nameInFile(std::string_view typed, bool utf8);

// The day number of a MM-DD-YYYY date text, or nothing for any other text.
std::optional<std::int64_t> dateDay(std::string_view text);
std::string dateText(std::int64_t day);

}  // namespace sky::admin
