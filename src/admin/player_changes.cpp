#include "admin/player_changes.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/record_reading.hpp"
#include "admin/shown_text.hpp"
#include "base/files.hpp"
#include "base/node_lock_file.hpp"
#include "base/texts.hpp"
#include "door_files/player_file_layout.hpp"

namespace sky::admin {

namespace {

using players::PlayerRecord;
using players::recordSize;

// A judge may edit the record it is given, but the edit reaches the file only with Change: Keep
// writes the original bytes and Drop writes none.
enum class Fate : std::uint8_t { Keep, Change, Drop };
using Judge = std::function<Fate(std::int16_t, PlayerRecord&)>;

struct Outcome {
    int changed = 0;
    int dropped = 0;
};

// Written to the scratch copy this many bytes at a time.
constexpr std::size_t writeBlock = door_files::PlayerRecordBlocks::blockRecords * recordSize;

std::string listed(const std::vector<std::int16_t>& nodes) {
    std::string text;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Nodes 1, 2 and 5 come out as "1, 2 and 5", and two nodes as "1 and 2".
        text += i == 0 ? "" : (i + 1 == nodes.size() ? " and " : ", ");
        text += std::to_string(nodes[i]);
    }
    return text;
}

// Held while records move: no node may be playing, and a node that starts
// meanwhile waits for it.
std::unique_ptr<VisitLockFile> holdEveryNode(const Tool& tool) {
    // The caller owns the lock through the returned pointer and must keep it until the rewrite is
    // done.
    const std::string path = tool.files.lockFile();
    auto lock = onFile("cannot open", path,
                       [&] { return std::make_unique<VisitLockFile>(path, VisitLockFile::Use::Tool); });
    if (onFile("cannot lock", path, [&] { return lock->tryHoldAll(); })) {
        return lock;
    }
    // Asked only after the try has failed, to tell the sysop who is in the way.
    const VisitLockFile::Holders holders =
        onFile("cannot read the locks of", path, [&] { return lock->holders(); });
    if (holders.nodes.empty()) {
        throw Failure{"another skyhol-admin is changing the player file; try again when it is done"};
    }
    throw Failure{std::string(holders.nodes.size() == 1 ? "node " : "nodes ") + listed(holders.nodes) +
                  (holders.nodes.size() == 1 ? " is" : " are") +
                  " playing, and a playing node writes its record back by number: try again when " +
                  (holders.nodes.size() == 1 ? "it has" : "they have") + " no caller"};
}

// The file read and judged record by record under the door's lock, and
// rewritten only when a record changes. Bytes past the numbered records
// are carried along as they are.
Outcome rewritePlayers(const Tool& tool, const Judge& judge) {
    const std::string path = tool.files.playerFile();
    requirePlayerFile(path);
    const auto file = onFile("cannot lock", path, [&] { return std::make_unique<LockedFile>(path); });
    return onFile("cannot rewrite", path, [&] {
        Outcome outcome;
        FileRewrite rewrite(path);
        const std::int64_t length = file->length();
        const std::int16_t whole = door_files::numberedRecords(length);
        const auto readAt = [&file](std::int64_t offset, char* buffer, std::size_t size) {
            return file->readAt(offset, buffer, size);
        };
        door_files::PlayerRecordBlocks blocks(readAt, whole);
        std::string out;
        for (int i = 1; i <= whole; ++i) {
            const auto number = static_cast<std::int16_t>(i);
            const std::string_view bytes = blocks.record(number);
            PlayerRecord record = players::decode(bytes);
            const Fate fate = judge(number, record);
            if (fate == Fate::Drop) {
                ++outcome.dropped;
            } else if (fate == Fate::Change) {
                ++outcome.changed;
                const auto encoded = players::encode(record);
                out.append(encoded.data(), encoded.size());
            } else {
                out.append(bytes);
            }
            if (out.size() >= writeBlock) {
                rewrite.write(out);
                out.clear();
            }
        }
        rewrite.write(out);
        std::array<char, writeBlock> rest{};
        for (std::int64_t at = static_cast<std::int64_t>(whole) * static_cast<std::int64_t>(recordSize);
             at < length;) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(rest.size(), length - at));
            const std::size_t got = readAt(at, rest.data(), wanted);
            if (got == 0) {
                break;
            }
            rewrite.write(std::string_view(rest.data(), got));
            at += static_cast<std::int64_t>(got);
        }
        if (outcome.changed > 0 || outcome.dropped > 0) {
            keepBackup(path, tool.files.playerBackup());
            rewrite.commit();
        }
        file->close();
        return outcome;
    });
}

std::string wantedName(const Tool& tool, std::string_view name) {
    return nameInFile(name, tool.charset == platform::Charset::Utf8);
}

int noSuchPlayer(const Tool& tool, const std::string& wanted) {
    tool.complain("no player " + shownText(wanted, tool.charset) + " in " + tool.files.playerFile());
    return failed;
}

// Told once the file is in place, never for a change that failed.
void tell(std::string& told, const Tool& tool, std::string_view doing, std::int16_t number,
          const PlayerRecord& record) {
    told += std::string(doing) + " record " + std::to_string(number) + ", " +
            shownText(trimRight(record.bbsName), tool.charset) + "\n";
}

}  // namespace

int resetPlayer(const Tool& tool, std::string_view name) {
    const std::string wanted = wantedName(tool, name);
    // Going through the day number lets the first of a month step back into the month before.
    const std::string yesterday = players::fieldText(dateText(tool.today - 1), players::dateWidth);
    std::string told;
    const Outcome outcome = rewritePlayers(tool, [&](std::int16_t number, PlayerRecord& record) {
        if (!players::sameName(record.bbsName, wanted)) {
            return Fate::Keep;
        }
        record.lastPlayed = yesterday;
        tell(told, tool, "reset", number, record);
        return Fate::Change;
    });
    tool.out << told;
    return outcome.changed > 0 ? succeeded : noSuchPlayer(tool, wanted);
}

int removePlayer(const Tool& tool, std::string_view name) {
    const std::string wanted = wantedName(tool, name);
    // Not used again by name, but it must stay in scope until the function returns, since it holds
    // the lock on the nodes.
    const auto nodes = holdEveryNode(tool);
    std::string told;
    const Outcome outcome = rewritePlayers(tool, [&](std::int16_t number, PlayerRecord& record) {
        if (!players::sameName(record.bbsName, wanted)) {
            return Fate::Keep;
        }
        tell(told, tool, "removed", number, record);
        return Fate::Drop;
    });
    tool.out << told;
    return outcome.dropped > 0 ? succeeded : noSuchPlayer(tool, wanted);
}

int purgePlayers(const Tool& tool, std::int64_t days) {
    const auto nodes = holdEveryNode(tool);
    int undated = 0;
    std::string told;
    const Outcome outcome = rewritePlayers(tool, [&](std::int16_t number, PlayerRecord& record) {
        const std::optional<std::int64_t> played = dateDay(record.lastPlayed);
        if (!played) {
            ++undated;
            return Fate::Keep;
        }
        // With days 30 and today 1000, a record played on day 970 stays and one from day 969 goes.
        // A date after today gives a negative difference and stays as well.
        if (tool.today - *played <= days) {
            return Fate::Keep;
        }
        tell(told, tool, "removed", number, record);
        return Fate::Drop;
    });
    tool.out << told << outcome.dropped << (outcome.dropped == 1 ? " record" : " records") << " removed";
    if (undated > 0) {
        tool.out << "; " << undated << " kept whose last played is not a date";
    }
    tool.out << '\n';
    // Finding nothing to remove is a success here, unlike a name without a record in resetPlayer
    // and removePlayer.
    return succeeded;
}

}  // namespace sky::admin
