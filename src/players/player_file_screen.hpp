// What the sysop's screen tells of the player file while the door searches,
// adds and saves: every line of it local, none to the caller.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/texts.hpp"

namespace sky {
struct Session;
}

namespace sky::players {

void showFileFound(Session& s);
void showNewFile(Session& s);
void showRecordCount(Session& s, std::int16_t count);

// The search, a record at a time. `line` is a buffer kept between the
// records: a full file passes a hundred thousand lines.
void showSearching(Session& s, Text& line, std::int16_t number);
// The debug view of one comparison: both names, and a second to read them.
void showComparison(Session& s, std::string_view storedName);
void showMatch(Session& s);
void showNoMatch(Session& s, int nextNumber);

void showNewPlayer(Session& s);
// The new file's first record, held by the session, beside what it came from.
void showFirstRecord(Session& s, const Text& today);
// The record found or made, with what it says of the caller.
void showRecord(Session& s);

void showSaving(Session& s);

}  // namespace sky::players
