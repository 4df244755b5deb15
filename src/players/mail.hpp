// The messenger mail: the visit's totals appended to the caller's mail file
// in the host game as pairs of a line for the caller and a command line the
// host applies. The form of the mail is the release's.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "base/texts.hpp"
#include "session/session_state.hpp"
#include "session/totals.hpp"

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

// One line of the mail: a text, or a text around the amount.
struct MailLine {
    std::string_view before;
    Number number = Number::None;
    std::string_view after;
};

constexpr MailLine mailText(std::string_view text) {
    return {text, Number::None, {}};
}
constexpr MailLine mailAmount(std::string_view before, std::string_view after) {
    return {before, Number::Amount, after};
}
// The command line the host applies: a code and the amount.
constexpr MailLine mailCommand(std::string_view code) {
    return {code, Number::Digits, {}};
}

// A total's delivery. It is delivered only when above 0, after its rule:
// at most its cap, or as 1, which the total then keeps for the rest of the
// run.
struct MailChange {
    std::span<const MailLine> lines;
    // The session's cap for it; none when null.
    std::int16_t SessionState::*cap = nullptr;
    bool asOne = false;
    // Written instead when the total is not above 0; empty for nothing.
    std::span<const MailLine> otherwise;
};

// A change for each total, in the order of totalFields.
using MailChanges = std::array<MailChange, totalFields.size()>;

struct ChangeOf {
    TotalMember total;
    MailChange change;
};

// The changes given, each in its total's place; the other totals keep what
// `others` has for them.
constexpr MailChanges changesOf(std::initializer_list<ChangeOf> given, MailChanges others = {}) {
    for (const ChangeOf& one : given) {
        others.at(totalIndex(one.total)) = one.change;
    }
    return others;
}

// What the releases write differently.
struct MailForm {
    // Totals without a change (gems) are never written.
    MailChanges changes;
    // After a visit to the High Chancellor; empty for nothing.
    std::span<const MailLine> chancellor;
    // Experience that every stats screen and mail adds first.
    std::int16_t experienceEachTime = 0;
    std::string_view checkRaiseQuestion;
};

inline constexpr std::array strengthLines{mailAmount("`%STRENGTH CHANGE `5of `^", "`2"), mailCommand("`M")};
inline constexpr std::array charmLines{mailAmount("`%CHARM CHANGE `5of `^", "`2"), mailCommand("`}")};
inline constexpr std::array defenceLines{mailAmount("`%DEFENCE CHANGE `5of `^", "`2"), mailCommand("`D")};
inline constexpr std::array forestFightsLines{mailAmount("`%FOREST FIGHTS TODAY CHANGE `5of `^", "`2"),
                                              mailCommand("`,")};
inline constexpr std::array humanFightsLines{mailAmount("`%HUMAN FIGHTS TODAY CHANGE `5of `^", "`2"),
                                             mailCommand("`:")};
inline constexpr std::array hitPointsLines{mailAmount("`%HIT POINTS CHANGE `5of `^", "`2"),
                                           mailCommand("`;")};
inline constexpr std::array skillLines{mailAmount("`%SKILL CHANGE `5of `^", "`2"), mailCommand("`S")};
inline constexpr std::array laysLines{mailText(""), mailText("`5**** `%YOU GOT LAID `5****`2"),
                                      mailCommand("`{")};
inline constexpr std::array experienceLines{mailAmount("`%EXPERIENCE CHANGE `5of `^", "`2"),
                                            mailCommand("`E")};
inline constexpr std::array badDayLines{mailText("`%You REALLY ARE having a BAD DAY! Aren't you?`2")};
inline constexpr std::array goldLines{mailAmount("`%GOLD `@ON HAND `%CHANGE `5of `^ ", "`2"),
                                      mailCommand("`G")};
inline constexpr std::array kidsLines{mailAmount("`%OFFSPRING INCREASE `5of `^ ", "`2"), mailCommand("`K")};
inline constexpr std::array bonusPointsLines{mailAmount("`%BONUS POINTS AWARD `5of `^ ", "`2"),
                                             mailCommand("`b")};
inline constexpr std::array chancellorLines{mailText("`%You just missed seeing `^THE CHANCELLOR`2")};

inline constexpr MailForm mailForm{
    .changes = changesOf({
        {&SessionTotals::strength, {.lines = strengthLines}},
        {&SessionTotals::charm, {.lines = charmLines}},
        {&SessionTotals::defence, {.lines = defenceLines}},
        {&SessionTotals::forestFights, {.lines = forestFightsLines, .cap = &SessionState::forestFightsCap}},
        {&SessionTotals::humanFights, {.lines = humanFightsLines, .cap = &SessionState::humanFightsCap}},
        {&SessionTotals::hitPoints, {.lines = hitPointsLines}},
        {&SessionTotals::skill, {.lines = skillLines}},
        {&SessionTotals::lays, {.lines = laysLines, .asOne = true}},
        {&SessionTotals::experience, {.lines = experienceLines, .otherwise = badDayLines}},
        {&SessionTotals::gold, {.lines = goldLines}},
        {&SessionTotals::kids, {.lines = kidsLines, .asOne = true}},
        {&SessionTotals::bonusPoints, {.lines = bonusPointsLines}},
    }),
    .chancellor = chancellorLines,
    .experienceEachTime = 0,
    .checkRaiseQuestion = "Increase ALL YOUR STATS for checking (NO CHEATING!) ? ",
};

// "MAIL" + the account without its blanks + ".DAT", in the current
// directory. An account that would name a path elsewhere, holds a control
// byte (NUL and ESC among them) or makes a name longer than a file system
// takes is error 64; start-up asks, through checkMailFile, as soon as the
// drop file is read.
Text mailFileName(std::string_view account);
Text mailFileName(const Session& s);

// Asks, without writing, whether the mail could be appended: a file the
// exit's append would refuse (another user's link, a FIFO, a directory, one
// the door may not write) fails with the code that append would give.
void checkMailFile(const Session& s);

// Appends the mail, delivering the totals by the form's rules.
void writeMessengerMail(Session& s);

}  // namespace sky::players
