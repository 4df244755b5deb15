#include "players/player_file_screen.hpp"

#include <array>

#include "base/numbers.hpp"
#include "players/player_file.hpp"
#include "players/player_record.hpp"
#include "session/lock_wait_service.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"

namespace sky::players {

namespace {

using terminal::localLine;
using terminal::localText;

// Picked by the numeric value of PlayState, so the order here has to follow the enum.
constexpr std::array<std::string_view, 3> statusLines{
    "         STATUS : NEVER PLAYED TODAY",
    "         STATUS : ALREADY PLAYED TODAY",
    "         STATUS : NEW PLAYER",
};

// A line of the search, on the screen model only: the view hears of the
// search once a record.
void searchLine(Session& s, std::string_view text) {
    terminal::localWrite(s, text);
    s.screen.newLine();
}

}  // namespace

void showFileFound(Session& s) {
    localLine(s, "SKYHOL.DAT FOUND!", 14);
    s.screen.setColour(15, 0);
}

void showNewFile(Session& s) {
    localText(s, "SKYHOL.DAT ", 10);
    localLine(s, "<----- NOT FOUND", 14);
    localLine(s, "INITIALIZING SKYHOL DATABASE", 15);
    localLine(s, "OPENING A NEW DATA FILE for SKYHOL", 11);
    terminal::localBell(s);
}

void showRecordCount(Session& s, std::int16_t count) {
    localLine(s, "NUMBER OF RECORDS : " + numberText(count));
}

void showSearching(Session& s, Text& line, std::int16_t number) {
    line.assign("Searching RECORD # :").append(numberText(number)).append("  for : ").append(s.callerName);
    s.screen.setColour(5, 0);
    searchLine(s, line);
    s.screen.setColour(15, 0);
}

void showComparison(Session& s, std::string_view storedName) {
    searchLine(s, storedName);
    searchLine(s, s.callerName);
    terminal::waitSeconds(s, 1);
    // A second a record, before the line is open: a caller who hung up
    // would otherwise wait out the whole file.
    session::endIfCallerGone(s);
}

void showMatch(Session& s) {
    searchLine(s, "FOUND!");
    searchLine(s, "");
    terminal::showLocal(s);
}

// nextNumber is an int because it can pass the 16-bit range: after record 32767 it is 32768.
void showNoMatch(Session& s, int nextNumber) {
    searchLine(s, numberItem(nextNumber));
    searchLine(s, "NO MATCH!");
    terminal::showLocal(s);
}

void showNewPlayer(Session& s) {
    localLine(s, "<EOF>");
    localLine(s, "ADDING NEW PLAYER : " + s.callerName);
    if (s.release.playerFile.bellOnNewPlayer) {
        terminal::localBell(s);
    }
}

void showFirstRecord(Session& s, const Text& today) {
    const PlayerRecord record = heldRecord(s);
    localLine(s, "WITH THE FOLLOWING INFO :");
    s.screen.setColour(15, 0);
    localLine(s, s.callerName + " / " + record.bbsName);
    localLine(s, s.dropFile[door_files::DropLine::Account] + " / " + record.account);
    localLine(s, today + " / " + record.lastPlayed);
    localLine(s, s.dropFile[door_files::DropLine::Handle] + " / " + record.handle);
    localLine(s, " + much more!");
}

void showRecord(Session& s) {
    const PlayerRecord record = heldRecord(s);
    localLine(s, "RECORD NUMBER # : " + numberText(s.playerRecordNumber));
    localLine(s, "PLAYER BBS NAME : " + record.bbsName);
    localLine(s, " LORD ACCOUNT # : " + record.account);
    localLine(s, "    LAST PLAYED : " + record.lastPlayed);
    localLine(s, "    LORD HANDLE : " + record.handle);
    const auto state = static_cast<std::size_t>(s.playState);
    // Both ends are checked before the table is read: a state below NotPlayedToday, or with a
    // value of 3 or more, gets no status line.
    if (s.playState >= PlayState::NotPlayedToday && state < statusLines.size()) {
        localLine(s, statusLines.at(state));
    }
}

void showSaving(Session& s) {
    localLine(s, "PLAYER RECORD : " + numberText(s.playerRecordNumber));
}

}  // namespace sky::players
