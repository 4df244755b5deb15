// The values of the visit that more than one part of the door reads or
// writes, alive for the whole run, beside those of its terminal
// (terminal::Terminal: the line, the clock and limits, the typed answer and
// what the status lines show).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/files.hpp"
#include "base/texts.hpp"
#include "base/visit_locks.hpp"
#include "door_files/drop_file_lines.hpp"
#include "session/totals.hpp"

namespace sky {

// What the player file says of the caller at start-up; a journey that uses up
// the run's encounters makes it PlayedToday.
enum class PlayState : std::int16_t { NotPlayedToday = 0, PlayedToday = 1, NewPlayer = 2 };

struct SessionState {
    // Command line and the host's drop file, line by line (the minutes left
    // and the port's baud are the terminal's).
    Text commandLine;
    Text lordAccount;
    Text graphicsText;
    Text ripText;
    Text fairyText;
    Text lordHandle;
    Text realFirstName;
    Text realLastName;
    Text comPortText;
    Text remoteBaudText;
    Text fossilText;
    Text hostStatusText;
    Text gameModeText;
    std::int16_t ripEnabled = 0;

    // The caller's line.
    std::int16_t irq = 0;
    std::int16_t fossil = 0;
    std::int16_t dataBits = 0;
    std::int16_t parity = 0;
    std::int32_t lineSpeed = 0;
    std::int16_t handshake = 3;

    // Configuration.
    Text hostDirectory;
    Text gameDirectory;
    Text boardName;
    Text sysopName;
    Text logWritingText;
    std::int16_t debugMode = 0;
    Text screenDirectory;
    Text encounterLimitText;
    std::int16_t encounterLimit = 0;

    // Game state of the visit.
    // The caller's record in the player file as its bytes, held from
    // start-up to exit; players/ reads and writes them.
    Text currentRecord;
    std::int16_t playerRecordNumber = 0;
    PlayState playState = PlayState::NotPlayedToday;
    std::int16_t wagonFixedToday = 0;
    std::int16_t oldManPaidToday = 0;
    std::int16_t encountersDone = 0;
    std::int16_t sackFound = 0;
    std::int16_t oldManVisits = 0;
    std::int16_t chancellorSeen = 0;
    SessionTotals totals;
    std::int16_t forestFightsCap = 5;
    std::int16_t humanFightsCap = 3;

    // What this visit told the system log, told once.
    std::vector<Text> systemLogLines;
    // Held while the visit may write its record back (players/visit_lock).
    std::unique_ptr<VisitLockFile> visitLock;
    // The player file this visit appended the caller's record to.
    std::optional<FileIdentity> addedRecordFile;
};

// Whether the drop file asks for the FOSSIL driver.
inline bool fossilAsked(const SessionState& s) {
    return door_files::fossilAsked(s.fossilText);
}

}  // namespace sky
