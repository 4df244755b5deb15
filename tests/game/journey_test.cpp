// The turns of the journey: the daily gate, the sack, the run's limit of
// encounters and the continue prompt.
#include "game/journey.hpp"

#include <gtest/gtest.h>

#include "doubles/text_helpers.hpp"
#include "journey_fixture.hpp"

namespace sky {
namespace {

using testing::count;
using testing::JourneyNode;
using testing::pick;

// A turn that finds something sends this line once, so counting it in the transcript counts the
// encounters that took place.
const std::string stumble = "After what seems like hours you stumble upon";
const std::string tired = "You are to tired to continue and decide to return to THE REALM";
const std::string refused = "Your FUTURE does not look good TODAY!\r\nTry again TOMORROW\r\n";
const std::string sysop = "SysOp feature ACTIVATED";

// Each turn finds nothing; the caller continues `turns` times.
void continueFor(JourneyNode& journey, int turns) {
    // A continued turn uses two answers, C at the prompt and Enter at the pause after the
    // encounter. They are scripted before takeJourney is called, because that call plays turn
    // after turn without coming back to the test.
    for (int i = 0; i < turns; ++i) {
        journey.answer("(C,R) ", "C");
        journey.pauses(1);
    }
}

TEST(Journey, FiveDrawsThenTheTiredMessageAndTheRefusal) {
    JourneyNode journey;
    Session& s = journey.session();
    s.sack.found = false;
    journey.draws({0.5F, pick(8, 8)});
    journey.pauses(1);  // the sack
    continueFor(journey, 5);
    journey.pauses(1);  // tired
    game::takeJourney(s);
    std::string shown = journey.shown();
    EXPECT_TRUE(testing::containsInOrder(shown, {"You find a sack with  50001 GOLD COINS", stumble, tired}));
    EXPECT_EQ(count(shown, stumble), 5U);
    EXPECT_EQ(s.encountersDone, 5);
    EXPECT_EQ(s.playState, PlayState::PlayedToday);
    EXPECT_EQ(s.totals.gold, 50001);

    journey.pauses(1);
    game::takeJourney(s);
    shown = journey.shown();
    EXPECT_EQ(count(shown, stumble), 5U);
    EXPECT_NE(shown.rfind(refused), std::string::npos);
    EXPECT_GT(shown.rfind(refused), shown.rfind(tired));
}

TEST(Journey, TurningBackAfterTwoLeavesThreeAndTheSackIsNotFoundAgain) {
    JourneyNode journey;
    Session& s = journey.session();
    s.sack.found = false;
    s.playState = PlayState::NewPlayer;
    journey.draws({0.5F, pick(7, 8)});
    journey.pauses(1);
    continueFor(journey, 2);
    journey.answer("(C,R) ", "R");
    game::takeJourney(s);
    EXPECT_EQ(s.encountersDone, 2);
    EXPECT_EQ(s.playState, PlayState::NewPlayer);

    continueFor(journey, 3);
    journey.pauses(1);
    game::takeJourney(s);
    const std::string shown = journey.shown();
    EXPECT_EQ(count(shown, stumble), 5U);
    EXPECT_EQ(count(shown, "You find a sack"), 1U);
    EXPECT_EQ(count(shown, tired), 1U);
    EXPECT_EQ(s.playState, PlayState::PlayedToday);
    EXPECT_EQ(s.totals.gold, 50001);
}

TEST(Journey, OnlyCOrEnterContinues) {
    struct Case {
        const Release& (*release)();
        std::string key;
        bool continues;
    };
    // In release057 backspace continues just as C and Enter do, while a letter such as X turns
    // back just as R does.
    const std::vector<Case> cases{
        {releases::release057, "C", true},   {releases::release057, "c", true},
        {releases::release057, "\r", true},  {releases::release057, "R", false},
        {releases::release057, "X", false},  {releases::release057, "\x08", true},
        {releases::release054, "c", true},  // ENTER is a key of its own there, not an empty answer
        {releases::release054, "\r", false}, {releases::release053, "r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::plain(c.key) + " in " + std::string(c.release().identity.programVersion));
        JourneyNode journey(c.release());
        Session& s = journey.session();
        // With a limit of 1 a continued journey ends by itself after one encounter, so each case
        // needs only one key at the prompt.
        s.encounterLimit = 1;
        journey.draws({pick(7, 8)});
        journey.answer("(C,R) ", c.key);
        // These are for the encounter and the tired message. A case that turns back leaves both
        // unused.
        journey.pauses(2);
        game::takeJourney(s);
        const std::string shown = journey.shown();
        EXPECT_EQ(count(shown, stumble), c.continues ? 1U : 0U);
        EXPECT_EQ(s.encountersDone, c.continues ? 1 : 0);
        // Turning back is at once, without a pause.
        EXPECT_EQ(count(shown, testing::pausePrompt), c.continues ? 2U : 0U);
    }
}

// PlayedToday would refuse any other caller. The sysop passes because his name matches sysopName,
// but the gate does not touch the count of encounters, so the sixth turn still ends with the tired
// message.
TEST(Journey, TheSysopIsLetThroughEveryTurnButStillHeldToTheLimit) {
    JourneyNode journey;
    Session& s = journey.session();
    s.playState = PlayState::PlayedToday;
    // The blanks at both ends do not spoil the match with JANE DOE.
    s.callerName = " JANE DOE ";
    journey.draws({pick(8, 8)});
    continueFor(journey, 5);
    journey.pauses(1);
    game::takeJourney(s);
    const std::string shown = journey.shown();
    // The gate runs at the start of each turn: five times before an encounter and a sixth time
    // before the limit is noticed.
    EXPECT_EQ(count(shown, sysop), 6U);
    EXPECT_EQ(count(shown, stumble), 5U);
    EXPECT_NE(shown.find(tired), std::string::npos);
}

TEST(Journey, TheSysopGateCountsLetterCase) {
    JourneyNode journey;
    Session& s = journey.session();
    s.playState = PlayState::PlayedToday;
    s.callerName = "Jane Doe";
    journey.pauses(1);
    game::takeJourney(s);
    const std::string shown = journey.shown();
    EXPECT_EQ(shown.find(sysop), std::string::npos);
    EXPECT_TRUE(testing::containsInOrder(shown, {refused, testing::pausePrompt}));
    EXPECT_EQ(s.encountersDone, 0);
}

// The comparison is of raw bytes, colour sequences included, so a changed order, a dropped repeat
// of a colour or a lost line break fails here though the plain text might look the same.
TEST(Journey, ATurnSendsExactlyItsBytes) {
    const std::string esc = "\x1b";
    const std::string G = esc + "[1;32;40m";  // light green, 10
    const std::string g = esc + "[0;32;40m";  // green, 2
    const std::string M = esc + "[1;35;40m";  // light magenta, 13
    const std::string m = esc + "[0;35;40m";  // magenta, 5
    const std::string D = esc + "[1;30;40m";  // dark grey, 8
    const std::string Y = esc + "[1;33;40m";  // yellow, 14
    const std::string W = esc + "[1;37;40m";  // bright white, 15
    const std::string nl = "\r\n";
    const std::string& pause = testing::pauseShown;

    JourneyNode journey;
    Session& s = journey.session();
    s.encounterLimit = 1;
    journey.draws({pick(3, 8)});
    journey.answer("(C,R) ", "C");
    // Answering no burns the wagon, which is what earns the 2 defence checked at the end.
    journey.answer("  [Y/N] ", "n");
    journey.pauses(2);
    game::takeJourney(s);
    // The colour is sent again before each piece, even when it has not changed. The keys C and n
    // are not echoed: after each prompt comes only the line break, with its colour where one is
    // set.
    const std::string expected =
        G + nl + G + "You eagerly continue your journey" + nl + G + nl + g + "[" + M + "C" + g + "]ontinue" +
        nl + g + "[" + M + "R" + g + "]eturn" + nl + g + " " + nl + m + "SKY HOLLOW " + D + "(C,R) " + nl +
        g + stumble + nl + g + nl + G + "An old WAGON with a broken wheel is beside the road...... " + nl +
        G + "On it is attached a note that says :" + nl + G + nl + G +
        "Can you fix my wagon.... I am OLD and LOST" + nl + G +
        "I will send you some GOLD if it is fixed when i return." + nl + G +
        "But, i may not find my way back to the WAGON" + nl + G + nl + g + "Try and FIX the WAGON ? " + G +
        "  [Y/N] " + g + nl + G + nl + G +
        "You tear up the NOTE so no one else will see it and set FIRE to the WAGON" + nl + G + nl + pause +
        g + nl + g + "You are to tired to continue and decide to return to " + G + "THE REALM" + nl + pause;
    EXPECT_EQ(journey.node.visit.line.sent(), expected);
    EXPECT_EQ(s.totals.defence, 2);
}

}  // namespace
}  // namespace sky
