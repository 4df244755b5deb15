// The lodge door's letters, knocks and bangs, and the barroom behind it.
#include <gtest/gtest.h>

#include "game/encounters.hpp"
#include "journey_fixture.hpp"

namespace sky {
namespace {

using testing::fields;
using testing::JourneyNode;
using testing::pick;

// A piece of the door's prompt, enough for the scripted caller to know where to answer.
const std::string door = "K,B,N";
const std::string closing = "You continue on your JOURNEY\r\n";
const std::string menu = "What do you do? ";

// The groups of letters differ in text and gains, and capitals act like small letters. Whatever
// the key, the closing line follows, so a key without a meaning shows that line alone.
TEST(LodgeDoor, EachLetterByItsByteValue) {
    struct Letters {
        // Each character is a visit of its own, and all the characters in one row must give the
        // same text and gains.
        std::string keys;
        std::string shown;  // before the closing line; empty: nothing
        Gains gains;
    };
    // K and B are left out because they need a draw and have their own test. The last row holds
    // the letters without a meaning and some bytes at the edges of the alphabet: [ comes right
    // after Z and the backquote right before a.
    const std::vector<Letters> table{
        {"nN", "You LEAVE this PLACE\r\n", {}},
        {"lmoLMO", "No SECRET keys EXIST....... but then again, who knows!\r\n", {.experience = 2}},
        {"wxyzWZ", "Almost found the SECRET KEY..... If it exists  =:)\r\n", {.skill = 5}},
        {"cdefghCH", "Ask TOLVANE\r\n", {}},
        {"aijpqrstuvAV1[`\x80\r\x08", "", {}},
    };
    for (const Letters& row : table) {
        for (const char key : row.keys) {
            SCOPED_TRACE(testing::plain(std::string(1, key)));
            // A new node for each key keeps the totals and the transcript of one key out of the
            // next.
            JourneyNode journey;
            Session& s = journey.session();
            journey.answer(door, std::string(1, key));
            game::lodgeDoor(s);
            const std::string shown = journey.shown();
            // The 4 is the length of the mark itself, so the text starts just after the prompt's
            // line break. If the mark were missing, npos + 4 would wrap to 3 and the comparison
            // below would fail on the wrong text.
            const std::string afterPrompt = shown.substr(shown.find("] \r\n") + 4);
            EXPECT_EQ(afterPrompt, row.shown + closing);
            // Comparing the whole array also catches a gain that landed in some other total.
            EXPECT_EQ(fields(s.totals), fields(row.gains));
        }
    }
}

// One draw decides how the door answers. A knock with 3 of 8 brings 10 experience, and with 4 of 8
// the hint about a code and 100. A bang with 8 of 8 brings 50. In all three the door stays shut.
TEST(LodgeDoor, KnocksAndBangs) {
    struct Try {
        const char* name;
        std::string key;
        // The fraction handed to the generator for the door's single draw.
        float answered;
        std::vector<std::string> shown;
        Gains gains;
    };
    const std::string knocks = "KNOCK......\r\nKNOCK......\r\nKNOCK......\r\nKNOCK......\r\n\r\n";
    const std::vector<Try> tries{
        {"no answer", "k", pick(3, 8), {knocks + "No one answers\r\n" + closing}, {.experience = 10}},
        {"a code?",
         "K",
         pick(4, 8),
         {knocks + "No one answers\r\nMaybe you need some kind of CODE?\r\n" + closing},
         {.experience = 100}},
        {"banging",
         "b",
         pick(8, 8),
         {"BANG........\r\nBANG........\r\nBANG........\r\nBANG........\r\n"
          "Nope that wasn't right... No one answers\r\n" +
          closing},
         {.experience = 50}},
    };
    for (const Try& row : tries) {
        SCOPED_TRACE(row.name);
        JourneyNode journey;
        Session& s = journey.session();
        journey.draws({row.answered});
        journey.answer(door, row.key);
        game::lodgeDoor(s);
        const std::string shown = journey.shown();
        EXPECT_TRUE(testing::containsInOrder(shown, row.shown));
        // The barroom's menu must not appear, since no one opened.
        EXPECT_EQ(shown.find(menu), std::string::npos);
        EXPECT_EQ(fields(s.totals), fields(row.gains));
    }
}

// A knock with 5 of 8 is answered, and lodgeDoor goes on into the barroom. Quitting there comes
// back to the door, which still sends its own closing line.
TEST(LodgeDoor, AnAnsweredKnockOpensIntoTheBarroomAndBack) {
    JourneyNode journey;
    Session& s = journey.session();
    // The first draw opens the door. The second becomes the bonus of 50001 points given on
    // quitting.
    journey.draws({pick(5, 8), 0.5F});
    journey.answer(door, "K");
    journey.pauses(1);
    journey.answer(menu, "q");
    journey.pauses(1);
    // The clock is read just before the call, so only the waits inside the lodge are counted.
    const std::int64_t before = journey.node.visit.clock.elapsed();
    game::lodgeDoor(s);
    EXPECT_TRUE(testing::containsInOrder(
        journey.shown(),
        {"You see a small view port slowly open in the door\r\n\r\n.......<CREEK>.........\r\n\r\n",
         testing::pausePrompt, "Whats the password? asks someone from behind the door.\r\n",
         "\r\nA voice yells from the backround Hey....It's Bram\r\nYou are well know in SKYHOLLOW\r\n",
         "beautiful BARMAID......\r\n", "[F]lirt with the BARMAID\r\n[B]elly up to the BAR\r\n",
         "[S]hoot the breeze with the WARRIORS\r\n[C]asino\r\n[Q]uit and leave this place\r\n\r\n" + menu +
             "q",
         "50001 BONUS POINTS", "\r\nYou decide to leave the LODGE \r\n\r\n", testing::pausePrompt, closing}));
    EXPECT_EQ(s.totals.bonusPoints, 50001);
    // Five waits of a second: the dots and the password.
    EXPECT_GE(journey.node.visit.clock.elapsed() - before, 5000);
}

// The same key can mean different things in different releases: F flirts in release057, but in
// release054 it gives only the bonus, and G takes the woman to the back room instead.
TEST(Barroom, EachChoiceInEachRelease) {
    struct Choice {
        const char* name;
        const Release& (*release)();
        std::string key;
        std::vector<std::string> shown;
        // Pieces that must be absent, such as the carving and the drunken exit, which release057
        // shows at the bar and release053 does not.
        std::vector<std::string> notShown;
        Gains gains;
        // Kept apart from the gains because the two-argument fields writes it over
        // gains.bonusPoints. A bonus set inside gains would be lost.
        std::int64_t bonus = 0;
    };
    const std::string carving = "You notice a CARVING in the BAR\r\nIT says BRAM WAS HERE!\r\n";
    const std::string drunk = "You feel yourself becoming INTOXICATED and decide to leave\r\n";
    // The bonus goes with some choices only. The friends, the casino and a key that is not on the
    // menu award it, while flirting and the bar do not, so their rows keep the default of 0.
    const std::vector<Choice> choices{
        {"flirt",
         releases::release057,
         "f",
         {"She SMILES and INVITES you to HER room\r\nYou ravage her body........\r\n"
          "A refreshed feeling comes over you........\r\n\r\n\r\nYou decide to leave the LODGE"},
         {},
         {.charm = 5, .lays = 1, .experience = 20}},
        {"bar",
         releases::release057,
         "B",
         {"You see alot of WARRIORS here\r\n" + carving + "DRINKS are piled in front of you.......\r\n" +
          drunk},
         {},
         {.forestFights = 5, .humanFights = 2}},
        {"friends",
         releases::release057,
         "S",
         {"Your friends are all DRUNK\r\nYou wish them WELL and leave \r\n", "50001 BONUS POINTS"},
         {},
         {.charm = 10, .forestFights = 5, .humanFights = 1},
         50001},
        {"casino",
         releases::release057,
         "c",
         {"You want to GAMBLE but have more important things to do\r\nYou decide to leave this place\r\n",
          "50001 BONUS POINTS"},
         {},
         {.strength = 500},
         50001},
        {"grab",
         releases::release054,
         "g",
         {"beautiful WOMAN......\r\n", "[G]rab the WOMAN and drag her to the back room\r\n",
          "[S]hoot the breeze with the BOYS\r\n", "She giggles as you drag HER to the back room\r\n"},
         {"BARMAID", "BONUS"},
         {.charm = 5, .lays = 1, .experience = 20}},
        {"no flirting there", releases::release054, "F", {"50001 BONUS POINTS"}, {"ravage"}, {}, 50001},
        {"bar, 0.54",
         releases::release053,
         "b",
         {"You see alot of WARRIORS here\r\nDRINKS are piled in front of you.......\r\n\r\nYou decide"},
         {"CARVING", "INTOXICATED"},
         {.forestFights = 5, .humanFights = 2}},
        {"ENTER, 0.54", releases::release054, "\r", {"50001 BONUS POINTS"}, {}, {}, 50001},
    };
    for (const Choice& row : choices) {
        SCOPED_TRACE(row.name);
        JourneyNode journey(row.release());
        Session& s = journey.session();
        // The draws are the same for every row. Where a choice awards no bonus, the 0.5 must leave
        // no trace in the totals.
        journey.draws({pick(5, 8), 0.5F});
        journey.answer(door, "K");
        journey.pauses(1);
        journey.answer(menu, row.key);
        journey.pauses(1);
        game::lodgeDoor(s);
        const std::string shown = journey.shown();
        EXPECT_TRUE(testing::containsInOrder(shown, row.shown));
        for (const std::string& absent : row.notShown) {
            EXPECT_EQ(shown.find(absent), std::string::npos) << absent;
        }
        EXPECT_EQ(fields(s.totals), fields(row.gains, row.bonus));
        // Whatever was chosen, the caller leaves the lodge and the door has the last word.
        EXPECT_TRUE(testing::containsInOrder(shown, {"You decide to leave the LODGE", closing}));
    }
}

}  // namespace
}  // namespace sky
