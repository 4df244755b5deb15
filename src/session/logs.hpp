// The door's three logs, NODE<n>.LOG, SKYHOL.ERR and SYSOP.LOG, and the lines
// they hold. Logs are only ever appended to, a whole block at a time.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "base/texts.hpp"
#include "session/session_state.hpp"

namespace sky {
struct Session;
}

namespace sky::session {

// The lines an entry block of the node log may hold.
enum class EntryLine : std::uint8_t { Rule, Board, User, Time, UserBaud, BoardBaud, Port, Irq, Node };

// What the releases write differently in the entry block.
struct EntryLogForm {
    std::span<const EntryLine> lines;
    // A FOSSIL caller's baud, port and interrupt lines read FOSSIL ACTIVE.
    bool fossilVariant = true;
};

inline constexpr std::array entryLines{EntryLine::Rule, EntryLine::Board,    EntryLine::User,
                                       EntryLine::Time, EntryLine::UserBaud, EntryLine::BoardBaud,
                                       EntryLine::Port, EntryLine::Irq,      EntryLine::Node};
inline constexpr EntryLogForm entryLogForm{.lines = entryLines, .fossilVariant = true};

// The logs of a door whose directory (line 2 of SKYHOL.DEF, as written) is
// `gameDirectory`, and of the visit's door.
Text nodeLogPath(std::string_view gameDirectory, std::int16_t node);
Text errorLogPath(std::string_view gameDirectory);
Text sysopLogPath(std::string_view gameDirectory);
Text nodeLogPath(const Session& s);
Text errorLogPath(const Session& s);
Text sysopLogPath(const Session& s);
Text hyphens(std::size_t count);

// Appends a block to a log; one the log cannot take is told to the system
// log before it fails as any file does.
void appendLog(Session& s, std::string_view path, std::string_view block);
// Appends the lines to a log, made visible and each ended by CR LF, as one
// block. Files whose bytes must stay as they are use appendBlock.
void appendLines(Session& s, std::string_view path, std::initializer_list<std::string_view> lines);

// The node log's entry block, when logging is on.
void writeEntryLog(Session& s);
void appendExitBlock(Session& s);
void appendCarrierLine(Session& s);

}  // namespace sky::session
