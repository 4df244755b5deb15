// A node for tests: a console that keeps every text the sysop was shown
// (start-up texts scroll away long before a visit ends), a session for single
// operations and a whole visit, both run in a scratch node directory, in any
// release.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "players/player_record.hpp"
#include "terminal/screen.hpp"

namespace sky::testing {

class RecordingConsole : public terminal::ConsoleDevice {
public:
    struct Row {
        std::string text;  // without trailing blanks
        std::array<terminal::Cell, terminal::screenColumns> cells;
    };

    RecordingConsole(ScriptedConsole& inner, VirtualClock& clock) : inner_(inner), clock_(clock) {}

    // Runs `action` at the door's first look at the keyboard from `atMs` on:
    // lets a test change the node directory in the middle of a visit.
    void at(std::int64_t atMs, std::function<void()> action) {
        actions_.push_back({atMs, std::move(action)});
    }

    std::optional<terminal::LocalKey> readKey() override {
        for (auto& [when, action] : actions_) {
            if (action && clock_.elapsed() >= when) {
                std::exchange(action, nullptr)();
            }
        }
        return inner_.readKey();
    }
    void show(const terminal::Screen& screen, bool settle) override {
        inner_.show(screen, settle);
        for (int row = 1; row <= terminal::screenRows; ++row) {
            std::string text = screen.rowText(row);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!seen_.insert(text).second) {
                continue;
            }
            Row& kept = rows_.emplace_back();
            kept.text = text;
            for (int column = 1; column <= terminal::screenColumns; ++column) {
                kept.cells[static_cast<std::size_t>(column - 1)] = screen.cell(row, column);
            }
        }
    }
    void bell() override { inner_.bell(); }
    bool closing() override { return inner_.closing(); }

    // Each text a row held, in the order the texts first appeared.
    const std::vector<Row>& rows() const { return rows_; }
    bool showed(const std::string& text) const { return seen_.count(text) != 0; }
    const Row* find(const std::string& text) const {
        for (const Row& row : rows_) {
            if (row.text == text) {
                return &row;
            }
        }
        return nullptr;
    }

    // The texts appeared as whole rows in this order, others between them.
    ::testing::AssertionResult showedInOrder(const std::vector<std::string>& expected) const {
        std::size_t next = 0;
        for (const Row& row : rows_) {
            if (next < expected.size() && row.text == expected[next]) {
                ++next;
            }
        }
        if (next == expected.size()) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure()
                       << "missing, in order: \"" << expected[next] << "\"\nshown:";
        for (const Row& row : rows_) {
            failure << "\n  |" << row.text << "|";
        }
        return failure;
    }

private:
    ScriptedConsole& inner_;
    VirtualClock& clock_;
    std::vector<std::pair<std::int64_t, std::function<void()>>> actions_;
    std::set<std::string> seen_;
    std::vector<Row> rows_;
};

// SKYHOL.DAT's bytes for these records, in order.
inline std::string playerFile(std::initializer_list<players::PlayerRecord> records) {
    std::string bytes;
    for (const players::PlayerRecord& record : records) {
        const auto encoded = players::encode(record);
        bytes.append(encoded.data(), encoded.size());
    }
    return bytes;
}

// The usual caller's record, as a visit the day before the tests left it.
inline players::PlayerRecord knownCaller(const std::string& name = "JOHN SMITH") {
    players::PlayerRecord record;
    record.bbsName = players::fieldText(name, players::nameWidth);
    record.account = players::fieldText("7", players::accountWidth);
    record.lastPlayed = "01-18-1996";
    record.handle = players::fieldText("Bram", players::handleWidth);
    return record;
}

// A scratch node directory with the scripted devices. `session()` gives a
// session for single operations, its line open as COM1 and watched, as a
// running visit has it; `run()` runs a whole visit instead.
class Node {
public:
    explicit Node(const releases::Release& profile = releases::release057()) : release(profile) {}
    explicit Node(terminal::WallTime start, const releases::Release& profile = releases::release057())
        : release(profile), visit(start) {}

    Devices devices() { return {visit.opener, console, visit.clock, visit.random}; }

    Session& session() {
        if (!session_) {
            session_.emplace(release, devices());
            asRunningVisit(*session_, visit.opener);
            session_->nodeNumber = 1;
        }
        return *session_;
    }

    int run(const std::string& commandTail = "1") { return frame::runDoor(release, commandTail, devices()); }

    // The usual node: the sysop's set-up, the host's drop file for node 1 and
    // a player file that knows the usual caller.
    void writeStandardFiles(const Configuration& configuration = {}, const DropFile& drop = {}) const {
        dir.write("SKYHOL.DEF", configuration.text());
        dir.write("INFO.1", drop.text());
        dir.write(configuration.lines[1] + "SKYHOL.DAT", playerFile({knownCaller()}));
    }

    const releases::Release& release;
    NodeDirectory dir;
    Visit visit;
    RecordingConsole console{visit.console, visit.clock};

private:
    std::optional<Session> session_;
};

// The lines of a text, each ended by CR LF.
inline std::string crLfLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

inline std::string hyphens(std::size_t count) {
    return std::string(count, '-');
}

}  // namespace sky::testing
