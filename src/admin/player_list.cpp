#include "admin/player_list.hpp"

#include <string>

#include "admin/record_reading.hpp"
#include "admin/shown_text.hpp"
#include "base/texts.hpp"

namespace sky::admin {

namespace {

using players::PlayerRecord;

// Padded in the file's bytes, then shown: one PC glyph is one column.
std::string column(const Tool& tool, std::string_view field, std::size_t width) {
    return shownText(players::fieldText(trimRight(field), width), tool.charset);
}

std::string shown(const Tool& tool, std::string_view field) {
    return shownText(trimRight(field), tool.charset);
}

void tableRow(const Tool& tool, std::int16_t number, const PlayerRecord& record) {
    std::string row = std::to_string(number);
    // Right-aligned in five columns: 7 gets four spaces before it, and 32767, the highest number
    // there can be, gets none.
    row.insert(0, row.size() < 5 ? 5 - row.size() : 0, ' ');
    tool.out << row << "  " << column(tool, record.bbsName, players::nameWidth) << "  "
             << column(tool, record.account, 4) << "  " << column(tool, record.handle, players::handleWidth)
             << "  " << shown(tool, record.lastPlayed) << '\n';
}

// The record's MM-DD-YYYY as ISO 8601's YYYY-MM-DD, for scripts; null when
// it holds no date.
std::string isoDate(std::string_view recorded) {
    const auto day = dateDay(trimRight(recorded));
    if (!day) {
        return "null";
    }
    const std::string text = dateText(*day);
    return "\"" + text.substr(6) + "-" + text.substr(0, 2) + "-" + text.substr(3, 2) + "\"";
}

void jsonRecord(const Tool& tool, std::int16_t number, const PlayerRecord& record, bool first) {
    tool.out << (first ? "\n" : ",\n") << "  {\"number\": " << number
             << ", \"name\": " << jsonString(trimRight(record.bbsName))
             << ", \"account\": " << jsonString(trimRight(record.account))
             << ", \"handle\": " << jsonString(trimRight(record.handle))
             << ", \"lastPlayed\": " << isoDate(record.lastPlayed)
             << ", \"lastPlayedAsRecorded\": " << jsonString(trimRight(record.lastPlayed)) << "}";
}

}  // namespace

int listPlayers(const Tool& tool, bool json) {
    const std::string path = tool.files.playerFile();
    // Comes before any output, so a missing file does not leave a lone bracket or table heading
    // behind.
    requirePlayerFile(path);
    if (json) {
        tool.out << '[';
        bool first = true;
        // The count of leftover bytes that forEachRecord returns is dropped here; only the table
        // reports it.
        onFile("cannot read", path, [&] {
            return forEachRecord(path, [&](std::int16_t number, const PlayerRecord& record) {
                jsonRecord(tool, number, record, first);
                first = false;
            });
        });
        // With no records first is still true and the whole output is "[]"; otherwise the bracket
        // closes on a line of its own.
        tool.out << (first ? "]\n" : "\n]\n");
        return succeeded;
    }
    // Uses the same widths as tableRow, so a width changed there must be changed here too.
    tool.out << "  No.  " << column(tool, "Name", players::nameWidth) << "  Acct  "
             << column(tool, "Handle", players::handleWidth) << "  Last played\n";
    int count = 0;
    const std::int64_t stray = onFile("cannot read", path, [&] {
        return forEachRecord(path, [&](std::int16_t number, const PlayerRecord& record) {
            tableRow(tool, number, record);
            ++count;
        });
    });
    tool.out << count << (count == 1 ? " record" : " records");
    if (stray > 0) {
        // Also counts whole records past number 32767, as these are not passed to the callback
        // either.
        tool.out << ", and " << stray << " bytes after the last record the door reads (skyhol-admin check)";
    }
    tool.out << '\n';
    return succeeded;
}

int showPlayer(const Tool& tool, std::string_view name) {
    const std::string path = tool.files.playerFile();
    requirePlayerFile(path);
    // Brought into the file's character set once, before the walk, so that sameName compares like
    // with like.
    const std::string wanted = nameInFile(name, tool.charset == platform::Charset::Utf8);
    int found = 0;
    onFile("cannot read", path, [&] {
        return forEachRecord(path, [&](std::int16_t number, const PlayerRecord& record) {
            if (!players::sameName(record.bbsName, wanted)) {
                return;
            }
            // found++ yields the old count, so a blank line goes before the second and later
            // matches but not before the first.
            tool.out << (found++ > 0 ? "\n" : "") << "record       " << number << '\n'
                     << "name         " << shown(tool, record.bbsName) << '\n'
                     << "account      " << shown(tool, record.account) << '\n'
                     << "handle       " << shown(tool, record.handle) << '\n'
                     << "last played  " << shown(tool, record.lastPlayed) << '\n'
                     << "kept for LORD's tools  " << record.reserved1 << ' ' << record.reserved2 << ' '
                     << record.reserved3 << ' ' << record.reserved4 << ' ' << record.reserved5 << ' '
                     << record.reserved6 << ' ' << record.reserved7 << '\n';
        });
    });
    if (found == 0) {
        tool.complain("no player " + shownText(wanted, tool.charset) + " in " + path);
        return failed;
    }
    return succeeded;
}

}  // namespace sky::admin
