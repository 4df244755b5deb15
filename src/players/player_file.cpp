#include "players/player_file.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/texts.hpp"
#include "players/player_file_screen.hpp"
#include "players/player_record.hpp"
#include "players/visit_lock.hpp"
#include "session/file_check.hpp"
#include "session/session.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::players {

namespace {

// Records are read this many at a time.
constexpr std::size_t blockRecords = 64;
// The error trap's code for a full file.
constexpr int badRecordNumber = 63;

std::int16_t recordCount(std::int64_t length) {
    return static_cast<std::int16_t>(
        std::min<std::int64_t>(length / static_cast<std::int64_t>(recordSize), mostRecords));
}

std::int64_t offsetOf(std::int16_t number) {
    return (static_cast<std::int64_t>(number) - 1) * static_cast<std::int64_t>(recordSize);
}

void fillIdentity(Session& s, PlayerRecord& record) {
    record.bbsName = fieldText(s.callerName, nameWidth);
    record.account = fieldText(s.lordAccount, accountWidth);
    record.lastPlayed = fieldText(terminal::dateText(s), dateWidth);
    record.handle = fieldText(s.lordHandle, handleWidth);
}

void writeRecord(LockedFile& file, std::int16_t number, const PlayerRecord& record) {
    const auto bytes = encode(record);
    file.writeAt(offsetOf(number), std::string_view(bytes.data(), bytes.size()));
}

// Reads the file a block of records at a time.
class RecordScan {
public:
    RecordScan(LockedFile& file, std::int16_t count) : file_(file), count_(count) {}

    const char* record(std::int16_t number) {
        const auto index = static_cast<std::size_t>(number - 1);
        if (index < first_ || index >= first_ + held_) {
            first_ = index;
            const std::size_t wanted = std::min(blockRecords, static_cast<std::size_t>(count_) - index);
            const std::size_t got = file_.readAt(offsetOf(number), block_.data(), wanted * recordSize);
            // A file cut short meanwhile reads as blank records.
            std::fill(block_.begin() + static_cast<std::ptrdiff_t>(got), block_.end(), ' ');
            held_ = wanted;
        }
        return block_.data() + (index - first_) * recordSize;
    }

private:
    LockedFile& file_;
    std::int16_t count_;
    std::array<char, blockRecords * recordSize> block_{};
    std::size_t first_ = 0;
    std::size_t held_ = 0;
};

// The search: the caller's record number, or nothing when he is not there.
std::optional<std::int16_t> search(Session& s, LockedFile& file, std::int16_t count) {
    RecordScan scan(file, count);
    Text line;
    // Wide enough to count past the last record of a full file.
    for (int i = 1; i <= count; ++i) {
        const auto number = static_cast<std::int16_t>(i);
        const std::string_view bytes(scan.record(number), recordSize);
        const std::string_view storedName = bytes.substr(0, nameWidth);
        showSearching(s, line, number);
        if (s.debugMode == 1) {
            showComparison(s, storedName);
        }
        if (sameName(storedName, s.callerName)) {
            s.currentRecord = Text(bytes);
            showMatch(s);
            return number;
        }
        showNoMatch(s, i + 1);
    }
    return std::nullopt;
}

void addPlayer(Session& s, LockedFile& file, std::int16_t count) {
    showNewPlayer(s);
    if (count >= mostRecords) {
        throw ProgramError{badRecordNumber, 0};
    }
    PlayerRecord record;
    fillIdentity(s, record);
    holdRecord(s, record);
    const auto number = static_cast<std::int16_t>(count + 1);
    // At the record boundary: stray bytes of a torn write are overwritten.
    writeRecord(file, number, record);
    file.close();
    s.playerRecordNumber = number;
    s.playState = PlayState::NewPlayer;
}

void findInFile(Session& s, LockedFile& file) {
    const std::int16_t count = recordCount(file.length());
    if (s.debugMode == 1) {
        showRecordCount(s, count);
    }
    if (const auto found = search(s, file, count)) {
        file.close();
        s.playerRecordNumber = *found;
        if (heldRecord(s).lastPlayed == terminal::dateText(s)) {
            s.playState = PlayState::PlayedToday;
            s.wagonFixedToday = 1;
            s.oldManPaidToday = 1;
        }
    } else {
        addPlayer(s, file, count);
    }
    if (s.debugMode == 1) {
        showRecord(s);
    }
}

void startFile(Session& s, LockedFile& file) {
    PlayerRecord record;
    fillIdentity(s, record);
    holdRecord(s, record);
    if (s.debugMode == 1) {
        showFirstRecord(s, terminal::dateText(s));
    }
    writeRecord(file, 1, record);
    file.close();
    s.playerRecordNumber = 1;
    s.playState = PlayState::NewPlayer;
    terminal::waitSeconds(s, 1);
}

}  // namespace

PlayerRecord heldRecord(const Session& s) {
    // Nothing held yet reads as a record that was never filled in.
    return s.currentRecord.size() == recordSize ? decode(s.currentRecord) : PlayerRecord{};
}

void holdRecord(Session& s, const PlayerRecord& record) {
    const auto bytes = encode(record);
    s.currentRecord.assign(bytes.data(), bytes.size());
}

Text playerFilePath(const Session& s) {
    return s.gameDirectory + "SKYHOL.DAT";
}

void findOrAddPlayer(Session& s) {
    const Text path = playerFilePath(s);
    const bool existed = session::fileExists(s, path);
    if (existed) {
        showFileFound(s);
    } else {
        showNewFile(s);
    }
    holdVisitLock(s);
    // Held from the count to the new record, so nodes take turns.
    LockedFile file(path);
    // Another node may have made the file since it was missing.
    if (existed || file.length() > 0) {
        findInFile(s, file);
    } else {
        startFile(s, file);
    }
}

void savePlayerRecord(Session& s) {
    showSaving(s);
    if (s.playerRecordNumber < 1) {
        return;  // no record was found or made at start-up
    }
    PlayerRecord record = heldRecord(s);
    fillIdentity(s, record);
    holdRecord(s, record);
    LockedFile file(playerFilePath(s));
    writeRecord(file, s.playerRecordNumber, record);
    file.close();
    // The record is back at its number: records may move again.
    releaseVisitLock(s);
}

}  // namespace sky::players
