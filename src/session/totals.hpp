// The visit's thirteen running totals, delivered to the host game by the
// messenger mail, and the one list of them that everything walking every
// total reads: the gains, the stats screen and its check raise, the mail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sky {

struct SessionTotals {
    std::int16_t strength = 0;
    std::int16_t charm = 0;
    std::int16_t defence = 0;
    std::int16_t forestFights = 0;
    std::int16_t humanFights = 0;
    std::int16_t hitPoints = 0;
    std::int16_t skill = 0;
    std::int16_t lays = 0;
    std::int16_t gems = 0;
    std::int16_t kids = 0;
    std::int32_t experience = 0;
    std::int32_t gold = 0;
    std::int32_t bonusPoints = 0;
};

// A change to the totals, in their own shape: what an outcome pays, or the
// sysop's check adds.
using Gains = SessionTotals;

// One total of the record, whichever its width; values saturate to it.
class TotalMember {
public:
    constexpr TotalMember(std::int16_t SessionTotals::*member) : narrow_(member) {}
    constexpr TotalMember(std::int32_t SessionTotals::*member) : wide_(member) {}

    std::int64_t of(const SessionTotals& totals) const;
    void add(SessionTotals& totals, std::int64_t amount) const;
    void set(SessionTotals& totals, std::int64_t value) const;
    // Its bytes in the record.
    constexpr std::size_t size() const {
        return narrow_ != nullptr ? sizeof(std::int16_t) : sizeof(std::int32_t);
    }

    friend constexpr bool operator==(const TotalMember&, const TotalMember&) = default;

private:
    std::int16_t SessionTotals::*narrow_ = nullptr;
    std::int32_t SessionTotals::*wide_ = nullptr;
};

struct TotalField {
    std::string_view label;  // as the stats screen names it
    TotalMember member;
};

// In the order the stats screen shows them and the mail delivers them.
inline constexpr std::array<TotalField, 13> totalFields{{
    {"STRENGTH", &SessionTotals::strength},
    {"CHARM", &SessionTotals::charm},
    {"DEFENCE", &SessionTotals::defence},
    {"FOREST FIGHTS", &SessionTotals::forestFights},
    {"HUMAN FIGHTS", &SessionTotals::humanFights},
    {"HITPOINTS", &SessionTotals::hitPoints},
    {"SKILL", &SessionTotals::skill},
    {"LAYS", &SessionTotals::lays},
    {"EXPERIENCE", &SessionTotals::experience},
    {"GOLD", &SessionTotals::gold},
    {"GEMS", &SessionTotals::gems},
    {"KIDS", &SessionTotals::kids},
    {"BONUS POINTS", &SessionTotals::bonusPoints},
}};

// Where `member` stands in totalFields.
constexpr std::size_t totalIndex(TotalMember member) {
    for (std::size_t i = 0; i < totalFields.size(); ++i) {
        if (totalFields[i].member == member) {
            return i;
        }
    }
    throw "not a total";  // a constant that names no total does not compile
}

// Every total of `gains`, bonus points included, added to its own.
void addGains(SessionTotals& totals, const Gains& gains);

}  // namespace sky
