// Each outcome of a turn, reached on purpose: the draw, the caller's answer,
// what he reads and what it adds to the totals, in every release.
#include <gtest/gtest.h>

#include "game/journey.hpp"
#include "journey_fixture.hpp"

namespace sky {
namespace {

using testing::fields;
using testing::JourneyNode;
using testing::pick;

using ReleaseOf = const Release& (*)();

// Plays journeys with scripted draws and keys, and checks the texts shown and the totals they
// leave. Each Outcome is one row of a table: its release, fairy text and wagon flag set up a new
// node, its draws steer the journey to one encounter, and its key answers the question if there is
// one. The main test limits each journey to a single encounter, so a row's totals come from that
// encounter alone. Two further tests cover what a table row cannot: which figures the sysop alone
// sees, and how one encounter changes a later one on the same journey.
struct Outcome {
    const char* name;
    // A function and not a release, called when the row is played, so that building the table
    // looks up no release.
    ReleaseOf release;
    std::vector<float> draws;  // the encounter's first; 0.5 for bonus points
    std::string prompt;        // where the encounter asks; empty: it does not
    std::string key;
    // Searched for in this order in the output; other text may stand between them.
    std::vector<std::string> texts;
    Gains gains;
    std::int64_t bonus = 0;
    // Put into the session before the journey. The rows show that "FAIRY NO" in either letter case
    // means no fairy, while other texts, even "x", lead to the question about the reward.
    std::string fairy = "FAIRY NO";
    // At 0 the repair is sure and takes no draw of its own. At 1 a second draw out of six decides
    // how it ends, which is why those wagon rows list two draws.
    std::int16_t wagonFixed = 0;
};

constexpr auto r57 = releases::release057;
constexpr auto r54 = releases::release054;
constexpr auto r53 = releases::release053;

const std::string wish = "MAKE A WISH   ";
// Shared by the wagon and the pouch. With one encounter to a journey, the answer cannot go to the
// wrong question.
const std::string yesNo = "  [Y/N] ";
const std::string claim = "REWARD ? [Y/N] ";
// Sent after each wish, even for a key that grants nothing, so this text alone does not prove a
// gain.
const std::string lucky = "You wonder if you were lucky today!";

const std::vector<Outcome> outcomes{
    {"wish 1", r57, {pick(1, 8)}, wish, "1", {"A WISHING WELL", "9....EXPERIENCE", lucky}, {.strength = 5}},
    {"wish 2", r54, {pick(1, 8)}, wish, "2", {lucky}, {.charm = 5}},
    {"wish 3", r53, {pick(1, 8)}, wish, "3", {lucky}, {.defence = 5}},
    {"wish 4", r57, {pick(1, 8)}, wish, "4", {lucky}, {.forestFights = 1}},
    {"wish 5", r57, {pick(1, 8)}, wish, "5", {lucky}, {.humanFights = 1}},
    {"wish 6", r57, {pick(1, 8)}, wish, "6", {lucky}, {.hitPoints = 2}},
    {"wish 7", r57, {pick(1, 8)}, wish, "7", {lucky}, {.skill = 2}},
    {"wish 8", r57, {pick(1, 8)}, wish, "8", {lucky}, {.lays = 1}},
    {"wish 9", r57, {pick(1, 8), 0.25F}, wish, "9", {lucky}, {.experience = 2501}},
    {"wish 0", r54, {pick(1, 8), 0.5F}, wish, "0", {lucky}, {.gold = 50001}},
    {"wish a", r57, {pick(1, 8)}, wish, "a", {lucky}, {.gems = 2}},
    {"wish B", r53, {pick(1, 8)}, wish, "B", {lucky}, {.kids = 1}},
    {"wish C", r57, {pick(1, 8)}, wish, "C", {lucky}, {}},
    {"wish ENTER", r54, {pick(1, 8)}, wish, "\r", {lucky}, {}},
    {"MERLIN ignores", r57, {pick(2, 8), pick(4, 6)}, "", "", {"MERLIN\r\n", "He does NOT notice you!"}, {}},
    {"MERLIN awards", r54, {pick(2, 8), pick(2, 6), 0.5F}, "", "", {"50001 BONUS POINTS"}, {}, 50001},
    {"MERLIN shrugs", r57, {pick(2, 8), pick(3, 6)}, "", "", {"NOTHING HAPPENS "}, {}},
    {"wagon fixed",
     r57,
     {pick(3, 8)},
     yesNo,
     "y",
     {"Try and FIX the WAGON ?   [Y/N] ", "You easily fix the WAGON"},
     {.skill = 1, .experience = 10, .gold = 1000}},
    {"wagon beyond repair",
     r53,
     {pick(3, 8), pick(4, 6)},
     yesNo,
     "Y",
     {"beyond repair"},
     {},
     0,
     "FAIRY NO",
     1},
    {"wagon ambush",
     r57,
     {pick(3, 8), pick(3, 6)},
     yesNo,
     "Y",
     {"jumped from behind!", "You lose some of your EXPERIENCE POINTS!"},
     {.experience = -10},
     0,
     "FAIRY NO",
     1},
    {"wagon burnt", r54, {pick(3, 8)}, yesNo, "N", {"set FIRE to the WAGON"}, {.defence = 2}},
    {"wagon ignored", r57, {pick(3, 8)}, yesNo, "\r", {"You just IGNORE the WAGON"}, {.charm = 2}},
    {"pouch gold",
     r57,
     {pick(4, 8), pick(5, 5), 0.5F},
     yesNo,
     "Y",
     {"You pick it up and find  50001 GOLD"},
     {.skill = 1, .experience = 5, .gold = 50001}},
    {"pouch scorpion",
     r53,
     {pick(4, 8), pick(1, 5)},
     yesNo,
     "Y",
     {"SCORPION stings", "Your EXPERIENCE decreases!"},
     {.defence = -1, .experience = -5}},
    {"pouch vanishes",
     r57,
     {pick(4, 8), pick(3, 5)},
     yesNo,
     "Y",
     {"It mysteriuosly VANISH'S before your eyes!"},
     {}},
    {"pouch left", r54, {pick(4, 8)}, yesNo, "n", {"You leave it be"}, {}},
    {"pouch missed", r57, {pick(4, 8)}, yesNo, "X", {"It vanishes before your eyes"}, {}},
    {"fairy claimed",
     r57,
     {pick(6, 8), 0.5F},
     claim,
     "Y",
     {"There is a 5,000,000 GOLD COIN REWARD in SKYHOLLOW \r\n", "with you.... \r\nWould you like",
      "of 5,000,000 GOLD COINS", "BRAM the BARD has been", "wrecking havoc",
      "5,000,000 GOLD COINS AWARDED plus BONUS POINTS"},
     {.gold = 5000000},
     50001,
     "FAIRY YES"},
    {"fairy claimed, 0.54",
     r54,
     {pick(6, 8), 0.5F},
     claim,
     "y",
     {"There is a 1,000,000 GOLD COIN", "of 1,000,000 GOLD COINS", "BRAM the BARD",
      "1,000,000 GOLD COINS AWARDED"},
     {.gold = 1000000},
     50001,
     "FAIRY YES"},
    {"fairy claimed, 0.53",
     r53,
     {pick(6, 8), 0.5F},
     claim,
     "Y",
     {"There is a 1,000,000 GOLD COIN", "with you.... Would you like",
      "over to SKYHOLLOW....\r\nCAPT. HOOK has been looking for this litle bugger for a long "
      "time\r\n\r\n1,000,000 "},
     {.gold = 1000000},
     50001,
     "FAIRY YES"},
    {"fairy kept",
     r57,
     {pick(6, 8)},
     claim,
     "N",
     {"KEEP YOUR STINKIN FAIRY !", "BRAM the BARD will NOT"},
     {},
     0,
     "x"},
    {"fairy kept, 0.53", r53, {pick(6, 8)}, claim, "\r", {"CAPT. HOOK will NOT be pleased!"}, {}, 0, "x"},
    {"no fairy, lower case",
     r57,
     {pick(6, 8)},
     "",
     "",
     {"You have NOT brought a FAIRY with you!"},
     {},
     0,
     "fairy no"},
    {"nothing", r57, {pick(7, 8)}, "", "", {"NOTHING.... and continue on. "}, {}},
    {"nothing either", r53, {pick(8, 8)}, "", "", {"NOTHING.... and continue on. "}, {}},
};

TEST(JourneyEncounters, EachOutcomeShowsItsTextsAndPaysItsTotals) {
    for (const Outcome& row : outcomes) {
        SCOPED_TRACE(row.name);
        JourneyNode journey(row.release());
        Session& s = journey.session();
        s.encounterLimit = 1;
        s.dropFile[door_files::DropLine::Fairy] = row.fairy;
        s.wagonFixedToday = row.wagonFixed;
        journey.draws(row.draws);
        journey.answer("(C,R) ", "C");
        if (!row.prompt.empty()) {
            journey.answer(row.prompt, row.key);
        }
        journey.pauses(2);
        EXPECT_NO_THROW(game::takeJourney(s));
        std::vector<std::string> texts{"After what seems like hours you stumble upon\r\n"};
        texts.insert(texts.end(), row.texts.begin(), row.texts.end());
        texts.emplace_back("You are to tired to continue");
        EXPECT_TRUE(testing::containsInOrder(journey.shown(), texts));
        EXPECT_EQ(fields(s.totals), fields(row.gains, row.bonus));
    }
}

TEST(JourneyEncounters, TheDrawnWishesShowTheirFiguresToTheSysopAlone) {
    JourneyNode journey;
    Session& s = journey.session();
    s.encounterLimit = 1;
    // A starting amount makes the sum differ from the draw: 100 + 50001 = 50101, so the console
    // check can tell the two figures apart.
    s.totals.gold = 100;
    journey.draws({pick(1, 8), 0.5F});
    journey.answer("(C,R) ", "C");
    journey.answer("MAKE A WISH   ", "0");
    journey.pauses(2);
    game::takeJourney(s);
    EXPECT_EQ(s.totals.gold, 50101);
    EXPECT_TRUE(
        journey.node.console.showedInOrder({" 50001", " 50101", "You wonder if you were lucky today!"}));
    // Both figures begin with "50", so this one search rules out either of them on the caller's
    // line.
    EXPECT_EQ(journey.node.visit.line.sent().find("50"), std::string::npos);
}

TEST(JourneyEncounters, TheFairyIsClaimedOnceAndTheSureRepairPaysOnce) {
    JourneyNode journey;
    Session& s = journey.session();
    s.encounterLimit = 4;
    s.dropFile[door_files::DropLine::Fairy] = "FAIRY YES";
    journey.draws({pick(6, 8), 0.5F, pick(6, 8), pick(3, 8), pick(3, 8), pick(1, 6)});
    for (const std::string prompt : {"REWARD ? [Y/N] ", "", "  [Y/N] ", "  [Y/N] "}) {
        journey.answer("(C,R) ", "C");
        if (!prompt.empty()) {
            journey.answer(prompt, "Y");
        }
        journey.pauses(1);
    }
    journey.pauses(1);
    game::takeJourney(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::Fairy], "FAIRY NO");
    EXPECT_EQ(s.wagonFixedToday, 1);
    const std::string shown = journey.shown();
    EXPECT_TRUE(testing::containsInOrder(shown, {"AWARDED", "You have NOT brought a FAIRY", "You easily fix",
                                                 "You lose some of your EXPERIENCE POINTS!"}));
    EXPECT_EQ(s.totals.gold, 5000000 + 1000);
    EXPECT_EQ(s.totals.experience, 10 - 10);
}

}  // namespace
}  // namespace sky
