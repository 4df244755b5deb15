// A node for tests: a console that keeps every row the sysop was shown, a
// session for single operations and a whole visit, both run in a scratch node
// directory, in any release.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "doubles/recording_console.hpp"
#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "players/player_record.hpp"
#include "terminal/screen.hpp"

namespace sky::testing {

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
    explicit Node(const Release& profile = releases::release057()) : release(profile) {}
    explicit Node(terminal::WallTime start, const Release& profile = releases::release057())
        : release(profile), visit(start) {}

    terminal::Devices devices() {
        return {visit.opener, console, visit.clock, visit.random, visit.systemLog};
    }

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

    const Release& release;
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
