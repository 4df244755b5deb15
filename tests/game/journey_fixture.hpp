// The journey tests: a node's session at the main menu, a generator scripted
// draw by draw, and all the totals to compare at once.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "doubles/caller.hpp"
#include "doubles/node.hpp"
#include "session/session.hpp"
#include "session/totals.hpp"

namespace sky::testing {

// All thirteen totals, to compare at once.
inline std::array<std::int64_t, totalFields.size()> fields(const SessionTotals& t) {
    std::array<std::int64_t, totalFields.size()> values{};
    for (std::size_t i = 0; i < totalFields.size(); ++i) {
        values.at(i) = totalFields.at(i).member.of(t);
    }
    return values;
}

// An outcome's gains with the bonus points its award drew.
inline std::array<std::int64_t, totalFields.size()> fields(Gains gains, std::int64_t bonusPoints) {
    gains.bonusPoints = static_cast<std::int32_t>(bonusPoints);
    return fields(gains);
}

// A caller who has not played today, at the main menu, the sack already
// found unless a test wants it.
struct JourneyNode {
    explicit JourneyNode(const Release& release = releases::release057()) : node(release) {
        Session& s = session();
        s.setUp[door_files::SetUpLine::SysopFirstName] = "Jane";
        s.setUp[door_files::SetUpLine::SysopLastName] = "Doe";
        s.setUp.found = true;
        s.callerName = "JOHN SMITH";
        s.dropFile[door_files::DropLine::Handle] = "Bram";
        s.dropFile[door_files::DropLine::Fairy] = "FAIRY NO";
        s.encounterLimit = 5;
        s.sack.found = true;
    }
    Session& session() { return node.session(); }
    void draws(std::vector<float> fractions) { node.visit.random = ScriptedRandom(std::move(fractions)); }
    void answer(const std::string& prompt, const std::string& keys) { node.visit.line.answer(prompt, keys); }
    void pauses(int count) {
        for (int i = 0; i < count; ++i) {
            answer(pausePrompt, "\r");
        }
    }
    std::string shown() const { return plain(node.visit.line.sent()); }

    Node node;
};

}  // namespace sky::testing
