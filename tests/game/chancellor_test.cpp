// The High Chancellor: who is turned away, the offer, and the guessing game.
#include "game/chancellor.hpp"

#include <gtest/gtest.h>

#include "doubles/caller.hpp"
#include "doubles/node.hpp"
#include "frame/main_menu.hpp"

namespace sky::game {
namespace {

using namespace sky::testing;

// Scripts a caller's answers, lets visitChancellor or a whole run from the main menu play to its
// end, and then compares the bytes sent to the caller with texts built from colour codes and line
// ends. Answers are tied to prompts and must be set up before the call, because the call does not
// return until the visit is over. The fixture's node serves the tests of the guessing game, while
// the tests that loop over cases build a new node each time, so that neither output nor session
// state carries over. Besides the text, chancellorSeen and the gold total show what a visit leaves
// behind.
const std::string busy = crlf + green + "The " + red + "CHANCELLOR " + green + "is very busy!" + crlf;
const std::string offerPrompt = lightMagenta + "Do you accept? [Y/N] ";
const std::string guessPrompt = white + "What is your guess?  ";
const std::string lower = crlf + lightMagenta + "The number is LOWER" + green + crlf;
const std::string higher = crlf + lightRed + "The number is HIGHER" + green + crlf;

struct ChancellorTest : ::testing::Test {
    Node node;
    // Refers into node, as line does, so node has to stay declared above both: members are
    // initialised in the order they are declared.
    Session& s = node.session();
    ScriptedLine& line = node.visit.line;

    void SetUp() override {
        node.dir.write("CHANCE.ANS", "chance");
        // CHANCE.ANS is followed by the more prompt, which needs its own key before the offer can
        // appear.
        line.answer(morePrompt, " ");
    }
    // What follows the offer's prompt, up to the closing pause.
    std::string game() const {
        // The offer must have been made. If its prompt were missing, npos plus the prompt's length
        // would wrap round to a small offset and the slice would start near the top of the output.
        // The search for the end runs backwards, so the closing pause is the one cut off.
        const std::string& sent = line.sent();
        const std::size_t start = sent.find(offerPrompt) + offerPrompt.size();
        return sent.substr(start, sent.rfind(yellow + " " + crlf) - start);
    }
};

TEST_F(ChancellorTest, TurnedAwayOrUsedUpHeMakesNoOffer) {
    const std::string earlierToday = green + "and " + white + "YOU SIR " + green +
                                     "have been here earlier today." + crlf + green + "The " + red +
                                     "CHANCELLOR " + green + "has no more time for you" + crlf + white +
                                     "BEGONE WITH YOU" + crlf + crlf;
    const std::string tomorrow = green + "Come back tomorrow" + green + crlf;
    struct Case {
        PlayState playState;
        std::int16_t seen;
        std::string answer;
    };
    // A seen value of -1 is what a finished game leaves behind. It turns away callers who have not
    // played today with "Come back tomorrow", but PlayedToday gives the longer answer whether seen
    // is 0 or -1.
    const Case cases[] = {
        {PlayState::PlayedToday, 0, earlierToday},   // even the first visit of the run
        {PlayState::PlayedToday, -1, earlierToday},  // the day rule comes first
        {PlayState::NotPlayedToday, -1, tomorrow},
        {PlayState::NewPlayer, -1, tomorrow},
    };
    for (const Case& c : cases) {
        Node other;
        other.dir.write("CHANCE.ANS", "chance");
        other.visit.line.answer(morePrompt, " ");
        other.visit.line.answer(pausePrompt, "\r");
        Session& session = other.session();
        session.playState = c.playState;
        session.chancellorSeen = c.seen;
        visitChancellor(session);
        const std::string& sent = other.visit.line.sent();
        // Ending the expected text with the first bytes of the pause proves that nothing is sent
        // between the answer and the pause.
        const std::string expected = busy + c.answer + yellow + " " + crlf;
        EXPECT_NE(sent.find(expected), std::string::npos)
            << static_cast<int>(c.playState) << " " << c.seen << "\n"
            << sent;
        EXPECT_EQ(sent.find("Do you accept"), std::string::npos);
        // Being turned away is not a game, so the field keeps the value it came in with.
        EXPECT_EQ(session.chancellorSeen, c.seen);
    }
}

TEST_F(ChancellorTest, DecliningLeavesTheOfferOpen) {
    // Only a yes opens the game: N, ENTER and an unrelated letter all count as a refusal. No
    // CHANCE.ANS is written for these nodes, so no more prompt is answered either.
    for (const std::string key : {"n", "\r", "x"}) {
        Node other;
        other.visit.line.answer(offerPrompt, key);
        other.visit.line.answer(pausePrompt, "\r");
        Session& session = other.session();
        visitChancellor(session);
        const std::string& sent = other.visit.line.sent();
        // ENTER leaves no echo after the prompt, whereas a letter is shown before the reply.
        const std::string echoed = key == "\r" ? "" : key;
        EXPECT_NE(
            sent.find(offerPrompt + echoed + lightMagenta + "Then QUIT wasting " + green + "MY TIME" + crlf),
            std::string::npos)
            << sent;
        // Still 0, so the caller may come back and accept later in the run.
        EXPECT_EQ(session.chancellorSeen, 0);
        EXPECT_EQ(sent.find("Very Well"), std::string::npos);
    }
}

TEST_F(ChancellorTest, AWinOnTheFifthTryPaysFiftyThousandAndEndsTheGame) {
    node.visit.random = ScriptedRandom({0.41F});  // the number is 41
    line.answer(offerPrompt, "y");
    // Each line typed uses up one of the five tries. 41.5 is told LOWER, so it is not cut down to
    // 41, which would have won. The empty line and "abc" are told HIGHER, as a number below 41
    // would be, and " 40" shows that a leading blank does no harm.
    typeEchoed(line, guessPrompt, "41.5");
    typeEchoed(line, guessPrompt, "");
    typeEchoed(line, guessPrompt, "abc");
    typeEchoed(line, guessPrompt, " 40");
    typeEchoed(line, guessPrompt, "41");
    pressEnterAtPauses(line, 1);
    // Starting from 7 shows that the prize is added to the gold and does not replace it: 7 +
    // 50,000 = 50,007.
    s.totals.gold = 7;
    visitChancellor(s);

    const std::string test = "y" + crlf + "Very Well" + green + ", here is a test" + crlf + crlf +
                             "Guess the Number I am thinking of in 5 tries or Less" + crlf + green +
                             "It is " + magenta + "MORE than 1" + green + " and " + lightRed +
                             "LESS than 100" + crlf;
    const std::string won = crlf + green + "Thats it!.. " + blue + "AMAZING" + green + " the " + red +
                            "CHANCELLOR " + green + "mumbles" + crlf + "You recieve " + yellow +
                            "50,000 GOLD COINS " + green + "for that AMAZING feat!" + crlf;
    // The number itself is shown to the sysop only: the caller gets the
    // prompt straight after the announcement.
    EXPECT_EQ(game(), test + guessPrompt + "41.5" + lower + guessPrompt + higher + guessPrompt + "abc" +
                          higher + guessPrompt + " 40" + higher + guessPrompt + "41" + won);
    EXPECT_TRUE(node.console.showed(" 41"));
    EXPECT_EQ(s.totals.gold, 50007);
    EXPECT_EQ(s.chancellorSeen, -1);
}

TEST_F(ChancellorTest, FiveWrongGuessesTellTheNumberAndEndTheGame) {
    node.visit.random = ScriptedRandom({0.0F});  // 1, though "MORE than 1" is announced
    line.answer(offerPrompt, "Y");
    // 2 is above 1, so each of the five guesses gets the LOWER reply, the last one included,
    // before the number is told.
    for (int i = 0; i < 5; ++i) {
        typeEchoed(line, guessPrompt, "2");
    }
    pressEnterAtPauses(line, 1);
    visitChancellor(s);
    const std::string sent = game();
    EXPECT_EQ(sent.substr(sent.find(guessPrompt)),
              guessPrompt + "2" + lower + guessPrompt + "2" + lower + guessPrompt + "2" + lower +
                  guessPrompt + "2" + lower + guessPrompt + "2" + lower + green + "The number was " +
                  lightMagenta + " 1" + crlf + green + "You " + "CAN NOT " + green + "see the " + red +
                  "CHANCELLOR" + crlf);
    EXPECT_EQ(s.totals.gold, 0);
    // Losing closes the offer just as winning does.
    EXPECT_EQ(s.chancellorSeen, -1);
}

TEST(ChancellorMenu, VVisitsHimIn057AndIsNoChoiceIn054) {
    for (const Release* release : {&releases::release057(), &releases::release054()}) {
        Node node(*release);
        node.writeStandardFiles();
        node.dir.write("INTRO1.ANS", "intro");
        // Written for both releases, so a missing "chance" in the output means that V was not
        // taken, not that the screen was absent.
        node.dir.write("CHANCE.ANS", "chance");
        ScriptedLine& line = node.visit.line;
        const std::string menuPrompt(release->menu.prompt);
        line.answer(morePrompt, "\r");
        line.answer(menuPrompt, "v");
        // These prompts come up only where the menu offers the visit: the screen's more prompt,
        // the offer, then the closing pause.
        if (release->menu.chancellor) {
            line.answer(morePrompt, "\r");
            line.answer(offerPrompt, "n");
            pressEnterAtPauses(line, 1);
        }
        line.answer(menuPrompt, "R");
        node.run();
        const std::string& sent = line.sent();
        EXPECT_EQ(sent.find("chance") != std::string::npos, release->menu.chancellor);
        EXPECT_EQ(sent.find("Then QUIT wasting") != std::string::npos, release->menu.chancellor);
        // R was taken at the menu, not the idle limit's way out.
        EXPECT_EQ(sent.find("NO INPUT"), std::string::npos) << release->identity.programVersion;
    }
}

}  // namespace
}  // namespace sky::game
