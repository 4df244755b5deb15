#include "players/player_file.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "door_files/file_names.hpp"
#include "door_files/player_file_layout.hpp"
#include "players/player_file_screen.hpp"
#include "players/player_record.hpp"
#include "players/visit_lock.hpp"
#include "session/file_check.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::players {

namespace {

using door_files::numberedRecords;
using door_files::recordOffset;

void fillIdentity(Session& s, PlayerRecord& record) {
    record.bbsName = fieldText(s.callerName, nameWidth);
    record.account = fieldText(s.dropFile[door_files::DropLine::Account], accountWidth);
    record.lastPlayed = fieldText(terminal::dateText(s), dateWidth);
    record.handle = fieldText(s.dropFile[door_files::DropLine::Handle], handleWidth);
}

void writeRecord(LockedFile& file, std::int16_t number, const PlayerRecord& record) {
    const auto bytes = encode(record);
    file.writeAt(recordOffset(number), std::string_view(bytes.data(), bytes.size()));
}

door_files::PlayerRecordBlocks blocksOf(LockedFile& file, std::int16_t count) {
    return {[&file](std::int64_t offset, char* buffer, std::size_t size) {
                return file.readAt(offset, buffer, size);
            },
            count};
}

// The caller's record number among records `first` to `count`, or nothing
// when he is not there; `found` gets the record. Nothing is shown:
// the lock is held meanwhile.
std::optional<std::int16_t> findByName(LockedFile& file, std::int16_t count, std::string_view callerName,
                                       PlayerRecord* found = nullptr, int first = 1) {
    auto scan = blocksOf(file, count);
    for (int i = first; i <= count; ++i) {
        const auto number = static_cast<std::int16_t>(i);
        const std::string_view bytes = scan.record(number);
        if (sameName(bytes.substr(0, nameWidth), callerName)) {
            if (found != nullptr) {
                *found = decode(bytes);
            }
            return number;
        }
    }
    return std::nullopt;
}

// The search as the sysop's screen tells it, record by record, up to the
// one found or past the last. Shown after the lock is given back: with
// debug on it takes a second a record, and the file stays open for the
// names it shows.
void showSearch(Session& s, LockedFile& file, std::int16_t count, std::optional<std::int16_t> found) {
    auto scan = blocksOf(file, count);
    Text line;
    // Wide enough to count past the last record of a full file.
    const int last = found ? *found : count;
    for (int i = 1; i <= last; ++i) {
        const auto number = static_cast<std::int16_t>(i);
        showSearching(s, line, number);
        if (s.setUp.debug()) {
            showComparison(s, scan.record(number).substr(0, nameWidth));
        }
        if (i == last && found) {
            showMatch(s);
        } else {
            showNoMatch(s, i + 1);
        }
    }
}

// What a search under the shared lock saw, so that the look again under
// the exclusive lock reads only what was appended since.
struct Seen {
    FileIdentity file;
    std::int16_t count = 0;
    Text lastRecord;
    bool operator==(const Seen&) const = default;
};

Seen seenIn(LockedFile& file, std::int16_t count) {
    Seen seen{.file = file.identity(), .count = count, .lastRecord = Text(recordSize, ' ')};
    if (count > 0) {
        file.readAt(recordOffset(count), seen.lastRecord.data(), recordSize);
    }
    return seen;
}

// The caller's record appended by another node since `seen`. Records are
// only ever appended, so the file is read from where the search ended;
// a file replaced, cut or changed at its last record meanwhile is read
// whole.
std::optional<std::int16_t> findAppended(Session& s, LockedFile& file, const Seen& seen, std::int16_t count) {
    const bool grown =
        file.identity() == seen.file && count >= seen.count && seenIn(file, seen.count) == seen;
    return findByName(file, count, s.callerName, &s.currentRecord, grown ? seen.count + 1 : 1);
}

// Searched under the shared lock, so that nodes starting at once search
// side by side. Only a caller not found waits for the exclusive lock, on a
// new open once the shared one is given back, to look again and append.
void findInFile(Session& s, std::unique_ptr<LockedFile> file, FileLock held) {
    std::int16_t count = numberedRecords(file->length());
    if (s.setUp.debug()) {
        showRecordCount(s, count);
    }
    auto found = findByName(*file, count, s.callerName, &s.currentRecord);
    std::optional<ProgramError> failed;
    if (!found && held == FileLock::Shared) {
        const Seen seen = seenIn(*file, count);
        file->close();
        file = std::make_unique<LockedFile>(playerFilePath(s));
        count = numberedRecords(file->length());
        found = findAppended(s, *file, seen, count);
    }
    if (!found && count < mostRecords) {
        PlayerRecord record;
        fillIdentity(s, record);
        holdRecord(s, record);
        // At the record boundary: stray bytes of a torn write are overwritten.
        try {
            writeRecord(*file, static_cast<std::int16_t>(count + 1), record);
        } catch (const ProgramError& error) {
            failed = error;  // told after the search, as it happened
        }
    }
    file->unlock();
    showSearch(s, *file, count, found);
    const FileIdentity searched = file->identity();
    file->close();
    if (found) {
        s.playerRecordNumber = *found;
        if (heldRecord(s).lastPlayed == terminal::dateText(s)) {
            s.playState = PlayState::PlayedToday;
            s.wagonFixedToday = true;
            s.oldManPaidToday = true;
        }
    } else {
        showNewPlayer(s);
        if (failed) {
            throw *failed;
        }
        if (count >= mostRecords) {
            throw ProgramError{errors::badRecordNumber};
        }
        s.playerRecordNumber = static_cast<std::int16_t>(count + 1);
        s.playState = PlayState::NewPlayer;
        s.playerFile.addedRecordFile = searched;
    }
    if (s.setUp.debug()) {
        showRecord(s);
    }
}

void startFile(Session& s, LockedFile& file) {
    PlayerRecord record;
    fillIdentity(s, record);
    holdRecord(s, record);
    if (s.setUp.debug()) {
        showFirstRecord(s, terminal::dateText(s));
    }
    writeRecord(file, 1, record);
    s.playerFile.addedRecordFile = file.identity();
    file.close();
    s.playerRecordNumber = 1;
    s.playState = PlayState::NewPlayer;
    terminal::waitSeconds(s, 1);
}

// Where the caller's record goes back at exit: at its number while that
// record still holds him (his name and account as it had them), else where
// his name is found now, else after the last record. A file deleted, cut
// or replaced during the visit is never written past its end.
std::int16_t recordToSave(Session& s, LockedFile& file, const PlayerRecord& held) {
    const std::int16_t count = numberedRecords(file.length());
    const std::int16_t number = s.playerRecordNumber;
    if (number <= count) {
        std::array<char, recordSize> bytes{};
        file.readAt(recordOffset(number), bytes.data(), bytes.size());
        const PlayerRecord there = decode(std::string_view(bytes.data(), bytes.size()));
        if (there.bbsName == held.bbsName && there.account == held.account) {
            return number;
        }
    }
    if (const auto found = findByName(file, count, s.callerName)) {
        return *found;
    }
    if (count >= mostRecords) {
        throw ProgramError{errors::badRecordNumber};
    }
    return static_cast<std::int16_t>(count + 1);
}

// Whether the file is the one the caller's record went to, and ends with
// that record as it was written: nothing has come after it, and no one has
// touched it.
bool endsWithAddedRecord(const Session& s, LockedFile& file) {
    const std::int64_t wholeRecords = file.length() / static_cast<std::int64_t>(recordSize);
    if (file.identity() != *s.playerFile.addedRecordFile || wholeRecords != s.playerRecordNumber) {
        return false;
    }
    std::array<char, recordSize> bytes{};
    return file.readAt(recordOffset(s.playerRecordNumber), bytes.data(), bytes.size()) == bytes.size() &&
           decode(std::string_view(bytes.data(), bytes.size())) == s.currentRecord;
}

}  // namespace

PlayerRecord heldRecord(const Session& s) {
    return s.currentRecord;
}

void holdRecord(Session& s, const PlayerRecord& record) {
    s.currentRecord = record;
}

Text playerFilePath(const Session& s) {
    return s.setUp.gameDirectory() + Text(door_files::playerFileName);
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
    // A missing file is made under the exclusive lock at once: there is
    // nothing to search side by side.
    const FileLock lock = existed ? FileLock::Shared : FileLock::Exclusive;
    auto file = std::make_unique<LockedFile>(path, lock);
    // Another node may have made the file since it was missing.
    if (existed || file->length() > 0) {
        findInFile(s, std::move(file), lock);
    } else {
        startFile(s, *file);
    }
}

void savePlayerRecord(Session& s) {
    showSaving(s);
    if (s.playerRecordNumber < 1) {
        return;  // no record was found or made at start-up
    }
    PlayerRecord record = heldRecord(s);
    const PlayerRecord held = record;
    fillIdentity(s, record);
    holdRecord(s, record);
    LockedFile file(playerFilePath(s));
    const std::int16_t number = recordToSave(s, file, held);
    writeRecord(file, number, record);
    file.close();
    if (number != s.playerRecordNumber) {
        session::tellSystemLog(
            s, session::Severity::Warning,
            plainAscii(playerFilePath(s)) + " changed during the visit: " + plainAscii(s.callerName) +
                " saved as record " + digits(number) + ", not " + digits(s.playerRecordNumber));
        s.playerRecordNumber = number;
    }
    // The record is back at its number: records may move again.
    releaseVisitLock(s);
}

void takeBackNewRecord(Session& s, std::string_view whose) {
    if (s.playState != PlayState::NewPlayer || !s.playerFile.addedRecordFile || s.playerRecordNumber < 1) {
        return;
    }
    const Text path = playerFilePath(s);
    try {
        LockedFile file(path);
        const bool ours = endsWithAddedRecord(s, file);
        if (ours) {
            file.truncate(recordOffset(s.playerRecordNumber));
        }
        file.close();
        if (!ours) {
            session::tellSystemLog(s, session::Severity::Warning,
                                   plainAscii(path) + " changed during the visit: record " +
                                       digits(s.playerRecordNumber) + " of " + plainAscii(s.callerName) +
                                       ", " + Text(whose) + ", is kept");
            return;
        }
        s.playerFile.addedRecordFile.reset();
        s.playerRecordNumber = 0;
    } catch (const ProgramError& error) {
        session::reportFileFailure(s, "cannot take the new caller's record back from", path, error);
    }
}

}  // namespace sky::players
