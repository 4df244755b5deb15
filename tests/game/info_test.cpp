// The OLE MAN: the meeting, attacking and leaving, and the question with its
// story, title screen, details, status additions and talk reward.
#include "game/info.hpp"

#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "doubles/caller.hpp"
#include "doubles/golden.hpp"
#include "doubles/node.hpp"
#include "frame/main_menu.hpp"
#include "game/old_man.hpp"

namespace sky::game {
namespace {

using namespace sky::testing;

// Plays meetings with the OLE MAN through showInfo, mostly on a session filled in by hand, and
// checks both the text the caller receives and what is added to the session totals. Meeting
// prepares the caller and scripts the keys before showInfo runs; the tests then read the sent
// bytes, the sysop's console or the totals. Tables of cases set the releases side by side, since
// they differ in texts, credits and rewards. Random fractions are scripted, so each amount of
// experience is known beforehand: 0.25 gives 251, 0.5 gives 501 and 0.75 gives 751. The last test
// reaches him from the main menu in a full run.
const std::string choicePrompt = "(A,Q,L) ";
const std::string pause = pauseShown;

// The credit lines of 0.57's title screen; the second stands out in white.
const std::array<std::string, 5> creditLines{
    "      the developers of SKY HOLLOW for Linux",
    "      a door game for LORD, written in C++20",
    "      Netmail : ask your SysOp where our echo is carried",
    "      Home : any board that still answers the phone",
    "      Ideas and bug reports are always welcome!",
};

// A printColour text as the caller receives it.
std::string shown(const std::string& colour, const std::string& text, bool lineEnd = true) {
    // With an empty text this is a colour code and a line end, which is how the expected texts
    // below spell a blank line. Passing false for lineEnd joins pieces of different colours on one
    // line.
    return colour + text + (lineEnd ? crlf : "");
}

struct Meeting {
    explicit Meeting(const Release& release = releases::release057()) : node(release) {
        s.buildDate = std::string(release.identity.buildDate);
        s.dropFile[door_files::DropLine::Handle] = "Bram";
        s.dropFile[door_files::DropLine::RealFirstName] = "JOHN";
        s.dropFile[door_files::DropLine::RealLastName] = "SMITH";
        s.dropFile[door_files::DropLine::Account] = "7";
    }
    // The caller answers the choice, then ENTER at every pause.
    void meet(const std::string& key, int pauses) {
        node.visit.line.answer(choicePrompt, key);
        pressEnterAtPauses(node.visit.line, pauses);
        showInfo(s);
    }
    void question() { meet("q", 4); }
    const std::string& sent() const { return node.visit.line.sent(); }

    // Has to stay above s, which is bound to this node's session when the members are initialised.
    Node node;
    Session& s = node.session();
};

// The order here is the key to the tuples in the tables below: strength, skill, defence, forest
// fights, human fights, experience, gold. Other totals, such as bonus points, are not part of the
// comparison.
auto gains(const SessionTotals& t) {
    return std::make_tuple(t.strength, t.skill, t.defence, t.forestFights, t.humanFights, t.experience,
                           t.gold);
}

TEST(OldMan, AQuestionSendsTheStoryTitleDetailsAndReward) {
    Meeting m;
    m.node.visit.random = ScriptedRandom({0.25F});  // 251 experience
    m.s.playState = PlayState::NewPlayer;
    m.s.dropFile[door_files::DropLine::Graphics] = "3";
    m.s.totals.bonusPoints = -4;
    m.question();

    // The whole question as the caller reads it, credits and all.
    EXPECT_TRUE(matchesGolden("skyhol57-old-man-question", m.sent()));
    EXPECT_EQ(gains(m.s.totals), std::make_tuple(0, 10, 2, 2, 2, 502, 0));
    EXPECT_EQ(m.s.oldMan.visits, 1);
}

TEST(OldMan, ANewPlayerGainsOnEveryQuestionButIsPaidForTwo) {
    Meeting m;
    m.node.visit.random = ScriptedRandom({0.25F, 0.5F, 0.75F});  // 251, 501, 751
    m.s.playState = PlayState::NewPlayer;
    const std::tuple<int, int, int, int, int, int, int> after[] = {
        {0, 10, 2, 2, 2, 251 + 251, 0},
        {0, 20, 4, 4, 4, 502 + 501 + 501, 0},
        {0, 30, 6, 6, 6, 1504 + 751, 0},
    };
    for (const auto& expected : after) {
        m.question();
        EXPECT_EQ(gains(m.s.totals), expected);
    }
    EXPECT_EQ(m.s.oldMan.visits, 2);
    // Each block shows the totals before that question's reward.
    EXPECT_TRUE(m.node.console.showedInOrder(
        {"       EXPERIENCE : 251", "You recieve  251 Experience Points for talking with the OLE MAN",
         "       EXPERIENCE : 1003", "You recieve  501 Experience Points for talking with the OLE MAN",
         "       EXPERIENCE : 2255", "NICE TRY!..... JEEZ You're a greedy little sucker!"}));
}

TEST(OldMan, TheTalkRewardByDayAndQuestionsAsked) {
    const std::string reward = shown(lightGreen, "") + shown(green, "You recieve ", false) +
                               shown(lightGreen, " 251", false) +
                               shown(green, " Experience Points for talking with the OLE MAN");
    const std::string howMany =
        shown(lightGreen, "") + shown(lightGreen, "How many times you gonna check this out today!?...");
    const std::string noMore = shown(lightGreen, "You can't get ANY more experience points!");
    const std::string greedy =
        shown(lightGreen, "") + shown(yellow, "NICE TRY!..... JEEZ You're a greedy little sucker!");
    const std::string noMo = shown(yellow, "BUT, That don't work here no MO!");
    struct Case {
        const Release& release;
        std::int16_t paidToday;
        std::int16_t visits;
        std::string tail;
        std::int16_t visitsAfter;
        std::int32_t experience;
    };
    const Case cases[] = {
        {releases::release057(), 0, 0, reward, 1, 251},
        {releases::release057(), 0, 1, reward, 2, 251},
        {releases::release057(), 1, 0, howMany + noMore, 1, 0},
        {releases::release057(), 1, 1, howMany + noMore, 2, 0},
        {releases::release057(), 0, 2, greedy + noMo, 2, 0},
        {releases::release057(), 1, 2, greedy + noMo, 2, 0},
        {releases::release054(), 0, 0, reward, 1, 251},
        {releases::release054(), 1, 0, howMany, 1, 0},
        {releases::release054(), 0, 2, greedy, 2, 0},
    };
    for (const Case& c : cases) {
        Meeting m(c.release);
        m.node.visit.random = ScriptedRandom({0.25F});
        m.s.oldManPaidToday = c.paidToday;
        m.s.oldMan.visits = c.visits;
        m.question();
        const std::string name = std::string(c.release.identity.programVersion) +
                                 std::to_string(c.paidToday) + "/" + std::to_string(c.visits);
        EXPECT_TRUE(m.sent().ends_with(c.tail + pause)) << name;
        EXPECT_EQ(m.s.oldMan.visits, c.visitsAfter) << name;
        EXPECT_EQ(m.s.totals.experience, c.experience) << name;
    }
}

TEST(OldMan, StatusLinesAndTheirAdditionsByRelease) {
    const auto& r57 = releases::release057();
    const auto& r54 = releases::release054();
    const auto& r53 = releases::release053();
    // No caller is found in this state; the forms still say what it shows.
    const auto outsider = static_cast<PlayState>(7);
    // The question draws 501 experience; the talk is paid unless played today.
    struct Case {
        const Release& release;
        PlayState playState;
        const char* status;
        std::tuple<int, int, int, int, int, int, int> gains;
    };
    // A total of 1002 is the draw of 501 paid twice, by the status and by the talk; 501 is the
    // talk alone. In 0.57 only a new player gets status additions. In 0.53 each row gains 2
    // strength, even the state that has no status line, and the rest depends on the state.
    const Case cases[] = {
        {r57, PlayState::NotPlayedToday, "          STATUS : NEVER PLAYED TODAY", {0, 0, 0, 0, 0, 501, 0}},
        {r57, PlayState::PlayedToday, "          STATUS : ALREADY PLAYED TODAY", {0, 0, 0, 0, 0, 0, 0}},
        {r57, PlayState::NewPlayer, "          STATUS : NEW PLAYER", {0, 10, 2, 2, 2, 1002, 0}},
        {r57, outsider, "          STATUS : WIERDO from MARS", {0, 0, 0, 0, 0, 501, 0}},
        {r54, PlayState::NewPlayer, "          STATUS : NEW PLAYER", {0, 10, 2, 2, 2, 1002, 0}},
        {r53, PlayState::NotPlayedToday, "          STATUS : NEVER PLAYED TODAY", {2, 2, 1, 2, 2, 1002, 100}},
        {r53, PlayState::PlayedToday, "          STATUS : ALREADY PLAYED TODAY", {2, 0, 0, 1, 0, 0, 0}},
        {r53, PlayState::NewPlayer, "          STATUS : NEW PLAYER", {2, 10, 2, 2, 2, 1002, 0}},
        {r53, outsider, nullptr, {2, 0, 0, 0, 0, 501, 0}},
    };
    for (const Case& c : cases) {
        Meeting m(c.release);
        m.node.visit.random = ScriptedRandom({0.5F});
        m.s.playState = c.playState;
        // The reward is withheld by this field, so it is set to agree with the play state;
        // otherwise the PlayedToday rows would still be paid.
        m.s.oldManPaidToday = c.playState == PlayState::PlayedToday ? 1 : 0;
        m.question();
        const std::string name =
            std::string(c.release.identity.programVersion) + std::to_string(static_cast<int>(c.playState));
        EXPECT_EQ(gains(m.s.totals), c.gains) << name;
        const std::string& sent = m.sent();
        const std::string afterNode = "      BBS NODE # : 1" + crlf;
        const std::size_t at = sent.find(afterNode) + afterNode.size();
        const std::string status = c.status ? shown(lightGreen, c.status) : "";
        // The status line must follow the node number at once, and a blank line must follow the
        // status. With no status text the blank line comes straight after the node number. The 2
        // is the length of that line end.
        EXPECT_EQ(sent.substr(at, status.size() + 2), status + crlf) << name;
    }
}

TEST(OldMan, TheGraphicsLine) {
    struct Case {
        const char* graphics;
        const char* rip;
        const char* line;
    };
    const Case cases[] = {
        {" 3", "RIP YES", "        GRAPHICS : ANSI ENABLED"},  // ANSI comes first
        {"1", "RIP YES", "        GRAPHICS : RIP ENABLED"},
        {"1", "rip yes", nullptr},  // letter case counts
        {"1", "RIP YES ", nullptr},
        {"3 ", "NO RIP", nullptr},  // only leading blanks are skipped
    };
    for (const Case& c : cases) {
        Meeting m;
        m.s.dropFile[door_files::DropLine::Graphics] = c.graphics;
        m.s.dropFile[door_files::DropLine::Rip] = c.rip;
        m.question();
        const std::string& sent = m.sent();
        const std::string status = "          STATUS : NEVER PLAYED TODAY" + crlf;
        const std::string next = sent.substr(sent.find(status) + status.size(), 60);
        const std::string expected = c.line ? shown(lightGreen, c.line) : crlf;
        EXPECT_EQ(next.substr(0, expected.size()), expected) << c.graphics << "/" << c.rip;
    }
}

TEST(OldMan, AttackingAndLeavingChangeNothing) {
    const std::string attack =
        shown(lightGreen, "") + shown(green, "You jump on the OLE MAN.....") + shown(lightGreen, "") +
        shown(lightGreen, "In an instant the OLE MAN has you pinned to the ground") +
        shown(green, "HE SAYS : ", false) +
        shown(lightGreen, "Don't mess with me KID.... I'll feed you to the DRAGON!") + shown(lightGreen, "") +
        shown(green, "The OLE MAN then lets you up and asks if you're OK?") +
        shown(lightGreen, "You shake your head and quickly run off!") +
        shown(green, "You wonder who the HELL was that?") + shown(lightGreen, "");
    const std::string leave = shown(lightGreen, "You continue on your Journey.....");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a", attack}, {"A", attack}, {"l", leave}, {"x", leave}, {"\r", leave}};
    for (const auto& [key, reply] : cases) {
        Meeting m;
        m.s.playState = PlayState::NewPlayer;
        m.meet(key, 1);
        const std::string& sent = m.sent();
        EXPECT_EQ(sent.substr(sent.find(choicePrompt) + choicePrompt.size() + 2), reply + pause) << key;
        EXPECT_EQ(gains(m.s.totals), std::make_tuple(0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(m.s.oldMan.visits, 0);
    }
}

TEST(OldMan, EnterAtTheChoiceIn054LeavesAndEndsThePauseAtOnce) {
    Meeting m(releases::release054());
    // This one ENTER has to serve twice: it answers the choice, and then it ends the pause.
    m.node.visit.line.answer(choicePrompt, "\r");
    // Nothing more is typed: a pause that waited would end the visit.
    EXPECT_NO_THROW(showInfo(m.s));
    const std::string ending = shown(lightGreen, "You continue on your Journey.....") + pauseAsked;
    EXPECT_EQ(m.sent().substr(m.sent().size() - ending.size()), ending);
    // The ENTER is used up by the pause and leaves nothing behind in the input text.
    EXPECT_EQ(m.s.inputText, "");
}

TEST(OldMan, TheTitleScreenOfEachRelease) {
    struct Case {
        const Release& release;
        const char* welcomeEnd;
        std::vector<std::size_t> credits;
    };
    // The numbers are positions in creditLines, counted from 0. Position 1 is in each list and is
    // the line shown in white.
    const Case cases[] = {
        {releases::release057(), "PROGRAM.", {0, 1, 2, 3, 4}},
        {releases::release054(), "TEST PROGRAM.", {0, 1, 3, 4}},  // no network address
        {releases::release053(), "TEST PROGRAM.", {0, 1, 4}},     // nor town and telephone
    };
    for (const Case& c : cases) {
        Meeting m(c.release);
        m.question();
        // The match starts partway through the welcome line, so the words before it are not
        // compared here. The colour code in front of the ending keeps "PROGRAM." from matching
        // inside "TEST PROGRAM.".
        std::string expected = shown(green, "(odule) ", false) + shown(lightGreen, c.welcomeEnd) +
                               shown(yellow, std::string(c.release.identity.programVersion), false) +
                               shown(yellow, "   ") +
                               shown(yellow, "Last Update : " + std::string(c.release.identity.buildDate));
        EXPECT_NE(m.sent().find(expected), std::string::npos) << c.welcomeEnd;
        std::string shownCredits = shown(lightGreen, "is being developed by");
        for (const std::size_t i : c.credits) {
            shownCredits += shown(i == 1 ? white : lightGreen, creditLines.at(i));
        }
        // The credits are searched for as one block that runs up to the pause, so a credit too
        // many, missing or out of order makes the search fail.
        EXPECT_NE(m.sent().find(shownCredits + yellow + " " + crlf), std::string::npos)
            << c.release.identity.programVersion;
    }
}

TEST(OldMan, IAtTheMainMenuMeetsHimInEachRelease) {
    for (const Release* release : everyRelease()) {
        Node node(*release);
        node.writeStandardFiles();
        node.dir.write("INTRO1.ANS", "intro");
        ScriptedLine& line = node.visit.line;
        const std::string menuPrompt(release->menu.prompt);
        // Answers the more prompt of the opening screen; the menu is not reached before that.
        line.answer(morePrompt, "\r");
        line.answer(menuPrompt, "i");
        line.answer(choicePrompt, "l");
        pressEnterAtPauses(line, 1);
        // Brings the run to its end from the menu, and the farewell text checked below shows that
        // it got there.
        line.answer(menuPrompt, "R");
        node.run();
        EXPECT_TRUE(node.console.showedInOrder(
            {"It is OLE MAN", "You continue on your Journey.....", "Y'ALL COME BACK SOON NOW!......"}))
            << release->identity.programVersion;
    }
}

}  // namespace
}  // namespace sky::game
