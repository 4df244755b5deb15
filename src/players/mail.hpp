// The messenger mail: the visit's totals appended to the caller's mail file
// in the host game as pairs of a line for the caller and a command line the
// host applies. The form of the mail is the release's.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "session/session_state.hpp"

namespace sky {
struct Session;
}

namespace sky::players {

// How a line of the mail carries the delivered amount.
enum class Number : std::uint8_t {
    None,
    Amount,  // " 5": with its blank
    Digits,  // "5"
};

struct MailLine {
    std::string_view before;
    Number number = Number::None;
    std::string_view after;
};

constexpr MailLine text(std::string_view line) {
    return {line, Number::None, {}};
}
constexpr MailLine amount(std::string_view before, std::string_view after) {
    return {before, Number::Amount, after};
}
// The command line the host applies: a code and the amount.
constexpr MailLine command(std::string_view code) {
    return {code, Number::Digits, {}};
}

// What delivery makes of a total; the total keeps it for the rest of the run.
enum class Delivery : std::uint8_t {
    AsEarned,
    Capped,  // no more than the session's cap for it
    One,
};

// A total delivered only when above 0.
struct MailChange {
    std::span<const MailLine> lines;
    Delivery delivery = Delivery::AsEarned;
};

// What the releases write differently.
struct MailForm {
    MailChange strength;
    MailChange charm;
    MailChange defence;
    MailChange forestFights;
    MailChange humanFights;
    MailChange hitPoints;
    MailChange skill;
    MailChange lays;
    MailChange experience;
    // When no experience was earned; empty for nothing.
    std::span<const MailLine> badDay;
    MailChange gold;
    MailChange kids;
    MailChange bonusPoints;
    // After a visit to the High Chancellor; empty for nothing.
    std::span<const MailLine> chancellor;
    // Experience that every stats screen and mail adds first.
    std::int16_t experienceEachTime = 0;
    std::string_view checkRaiseQuestion;
};

inline constexpr std::array strengthLines{amount("`%STRENGTH CHANGE `5of `^", "`2"), command("`M")};
inline constexpr std::array charmLines{amount("`%CHARM CHANGE `5of `^", "`2"), command("`}")};
inline constexpr std::array defenceLines{amount("`%DEFENCE CHANGE `5of `^", "`2"), command("`D")};
inline constexpr std::array forestFightsLines{amount("`%FOREST FIGHTS TODAY CHANGE `5of `^", "`2"),
                                              command("`,")};
inline constexpr std::array humanFightsLines{amount("`%HUMAN FIGHTS TODAY CHANGE `5of `^", "`2"),
                                             command("`:")};
inline constexpr std::array hitPointsLines{amount("`%HIT POINTS CHANGE `5of `^", "`2"), command("`;")};
inline constexpr std::array skillLines{amount("`%SKILL CHANGE `5of `^", "`2"), command("`S")};
inline constexpr std::array laysLines{text(""), text("`5**** `%YOU GOT LAID `5****`2"), command("`{")};
inline constexpr std::array experienceLines{amount("`%EXPERIENCE CHANGE `5of `^", "`2"), command("`E")};
inline constexpr std::array badDayLines{text("`%You REALLY ARE having a BAD DAY! Aren't you?`2")};
inline constexpr std::array goldLines{amount("`%GOLD `@ON HAND `%CHANGE `5of `^ ", "`2"), command("`G")};
inline constexpr std::array kidsLines{amount("`%OFFSPRING INCREASE `5of `^ ", "`2"), command("`K")};
inline constexpr std::array bonusPointsLines{amount("`%BONUS POINTS AWARD `5of `^ ", "`2"), command("`b")};
inline constexpr std::array chancellorLines{text("`%You just missed seeing `^THE CHANCELLOR`2")};

inline constexpr MailForm mailForm{
    .strength = {strengthLines},
    .charm = {charmLines},
    .defence = {defenceLines},
    .forestFights = {forestFightsLines, Delivery::Capped},
    .humanFights = {humanFightsLines, Delivery::Capped},
    .hitPoints = {hitPointsLines},
    .skill = {skillLines},
    .lays = {laysLines, Delivery::One},
    .experience = {experienceLines},
    .badDay = badDayLines,
    .gold = {goldLines},
    .kids = {kidsLines, Delivery::One},
    .bonusPoints = {bonusPointsLines},
    .chancellor = chancellorLines,
    .experienceEachTime = 0,
    .checkRaiseQuestion = "Increase ALL YOUR STATS for checking (NO CHEATING!) ? ",
};

// "MAIL" + the account without its blanks + ".DAT", in the current
// directory. An account that would name a path elsewhere is error 64.
Text mailFileName(const Session& s);

// Appends the mail, delivering the totals by the form's rules.
void writeMessengerMail(Session& s);

}  // namespace sky::players
