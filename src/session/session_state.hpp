// The values of the visit, alive for the whole run, beside those of its
// terminal (terminal::Terminal: the line, the clock and limits, the typed
// answer and what the status lines show): the host's and the sysop's files
// as read, the line as opened, the caller's record and the day's flags, and
// the parts that one module alone keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/files.hpp"
#include "base/node_lock_file.hpp"
#include "base/texts.hpp"
#include "door_files/drop_file_lines.hpp"
#include "door_files/player_file_layout.hpp"
#include "door_files/set_up_file.hpp"
#include "session/totals.hpp"
#include "terminal/devices.hpp"

namespace sky {

// What the player file says of the caller at start-up; a journey that uses up
// the run's encounters makes it PlayedToday.
enum class PlayState : std::int16_t { NotPlayedToday = 0, PlayedToday = 1, NewPlayer = 2 };

// State that one module alone keeps over the visit, in a part of its own.
// The sack of gold (game/sack): found at most once a visit.
struct SackPart {
    bool found = false;
};
// The OLE MAN (game/old_man): the questions asked him this visit.
struct OldManPart {
    std::int16_t visits = 0;
};
// The player file (players/): the visit's hold on its node's byte of
// SKYHOL.LCK, held while the visit may write its record back, and the file
// a new caller's record was appended to.
struct PlayerFilePart {
    std::unique_ptr<VisitLockFile> visitLock;
    std::optional<FileIdentity> addedRecordFile;
};

struct SessionState {
    Text commandLine;
    // The host's drop file as read. The minutes left and the port's baud
    // the status lines show, and the exit writes back, are the terminal's
    // (timeLeftText, portBaudText).
    door_files::DropFile dropFile;
    bool ripEnabled = false;

    // The caller's line as the door opens it; the port is the terminal's
    // comPort, put in at the open.
    terminal::LineSettings lineSettings{.handshake = 3};

    // SKYHOL.DEF as read; every line empty when it is missing.
    door_files::SetUp setUp;

    // Game state of the visit.
    // The caller's record in the player file, held from start-up to exit;
    // players/ reads and writes it.
    door_files::PlayerRecord currentRecord;
    std::int16_t playerRecordNumber = 0;
    PlayState playState = PlayState::NotPlayedToday;
    bool wagonFixedToday = false;
    bool oldManPaidToday = false;
    // The run's encounter limit, the set-up's unless a test asks for less.
    std::int16_t encounterLimit = 0;
    std::int16_t encountersDone = 0;
    std::int16_t chancellorSeen = 0;
    SessionTotals totals;
    std::int16_t forestFightsCap = 5;
    std::int16_t humanFightsCap = 3;

    SackPart sack;
    OldManPart oldMan;
    PlayerFilePart playerFile;

    // What this visit told the system log, told once.
    std::vector<Text> systemLogLines;
};

// Whether the drop file asks for the FOSSIL driver.
inline bool fossilAsked(const SessionState& s) {
    return door_files::fossilAsked(s.dropFile[door_files::DropLine::Fossil]);
}

}  // namespace sky
