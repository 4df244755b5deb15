// SKYHOL.DAT, the door's memory of its callers: found or added at start-up,
// which tells whether the caller has been here today, and saved at exit
// with today's date. Everything shown goes to the sysop's screen only.
#pragma once

#include "base/texts.hpp"
#include "door_files/player_file_layout.hpp"
#include "players/player_record.hpp"

namespace sky {
struct Session;
}

namespace sky::players {

// What the releases do differently with the player file.
struct PlayerFileForm {
    // The speaker sounds once when a caller is added to an existing file.
    bool bellOnNewPlayer = false;
};

inline constexpr PlayerFileForm playerFileForm{.bellOnNewPlayer = false};

// The file holds no more records than a 16-bit number can count.
inline constexpr std::int16_t mostRecords = door_files::mostPlayerRecords;

Text playerFilePath(const Session& s);

// The caller's record as the session holds it between start-up and exit,
// and back.
PlayerRecord heldRecord(const Session& s);
void holdRecord(Session& s, const PlayerRecord& record);

// Leaves the current record, playerRecordNumber, playState and the daily
// flags set. A file with no room for a new caller goes to the error trap.
void findOrAddPlayer(Session& s);

// Writes the current record back with the caller's identity and today's date.
void savePlayerRecord(Session& s);

// Takes back the record findOrAddPlayer added, for a caller who never
// reached the door and so has not spent his day: only while the file is the
// one it went to and still ends with it as written. Never fails the ending
// it serves; what kept the record is told to the system log, the caller
// named as `whose` says ("whose line never opened").
void takeBackNewRecord(Session& s, std::string_view whose);

}  // namespace sky::players
