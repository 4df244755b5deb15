// The stats screen and the messenger mail in the three releases, alone and
// at the end of whole visits.
#include "players/mail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/endings.hpp"
#include "doubles/caller.hpp"
#include "doubles/node.hpp"
#include "players/stats.hpp"
#include "session/session.hpp"

namespace sky::players {
namespace {

using testing::crLfLines;
using testing::Node;

const std::string esc = "\x1b";
using testing::pausePrompt;

// The six lines that open a mail in all three releases. The second is padded with ten blanks to 84
// characters, colour codes included, which the first test checks so that a miscount here is
// noticed.
const std::vector<std::string> heading{
    "",
    " `5  ***** YOU are stopped by a messenger with the following news! *****`0" + std::string(10, ' '),
    "  `%The `5MESSENGER `0is from `2SKYHOLLOW",
    "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-`2",
    "`%You eagerly read it.`2",
    "",
};
// Release 057 writes this in place of the experience change when no experience was gained. Other
// gains do not prevent it: a mail with 5 gold and no experience has this line and then the gold.
const std::string badDay = "`%You REALLY ARE having a BAD DAY! Aren't you?`2";

// Builds the whole text of one mail. Each line ends in CR LF, the last one too, so two mails in
// one file are simply this text twice.
std::string mailOf(std::vector<std::string> lines) {
    std::vector<std::string> all = heading;
    all.insert(all.end(), lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : all) {
        text += line + "\r\n";
    }
    return text;
}

// The order matters: one test pairs this list by index with its own list of expected mails.
const std::array<const Release*, 3> releaseList = testing::everyRelease();

struct MailNode {
    explicit MailNode(const Release& release = releases::release057()) : node(release) {
        s.dropFile[door_files::DropLine::Account] = "7";
    }
    std::string mail() const { return node.dir.read("MAIL7.DAT"); }
    Node node;
    Session& s = node.session();
};

TEST(Mail, ARunWithoutGainsWritesTheHeadingAndOneExperienceLine) {
    MailNode m57;
    writeMessengerMail(m57.s);
    EXPECT_EQ(m57.mail(), mailOf({badDay}));
    EXPECT_EQ(heading[1].size(), 84U);
    for (const Release* release : {&releases::release054(), &releases::release053()}) {
        MailNode m(*release);
        // The two older releases add ten experience points in this call, so even a run that earned
        // nothing mails 10 where 057 has its bad day line.
        statsAndMessenger(m.s, StatsMode::MailOnly);
        EXPECT_EQ(m.mail(), mailOf({"`5**** `%EXPERIENCE CHANGE `5****`2",
                                    "`0You now have `2 10 `0more experience points!`2", "`E10"}))
            << release->identity.programVersion;
    }
}

TEST(Mail, EachReleaseWritesItsOwnChangeLines) {
    // Each gain gives text to read and then a command line: a backquote, a code character and the
    // amount, as `M1 for one point of strength. Numbers in the text have a leading blank, and
    // gold, offspring and bonus points have two; the commands have none.
    const std::vector<std::string> lines057{
        "`%STRENGTH CHANGE `5of `^ 1`2",
        "`M1",
        "`%CHARM CHANGE `5of `^ 2`2",
        "`}2",
        "`%DEFENCE CHANGE `5of `^ 3`2",
        "`D3",
        "`%FOREST FIGHTS TODAY CHANGE `5of `^ 4`2",
        "`,4",
        "`%HUMAN FIGHTS TODAY CHANGE `5of `^ 2`2",
        "`:2",
        "`%HIT POINTS CHANGE `5of `^ 6`2",
        "`;6",
        "`%SKILL CHANGE `5of `^ 7`2",
        "`S7",
        "",
        "`5**** `%YOU GOT LAID `5****`2",
        "`{1",
        "`%EXPERIENCE CHANGE `5of `^ 9`2",
        "`E9",
        "`%GOLD `@ON HAND `%CHANGE `5of `^  10`2",
        "`G10",
        "`%OFFSPRING INCREASE `5of `^  1`2",
        "`K1",
        "`%BONUS POINTS AWARD `5of `^  13`2",
        "`b13",
        "`%You just missed seeing `^THE CHANCELLOR`2",
    };
    // Experience is 19 here, the 9 earned plus the 10 this release adds, where 057 mails 9. The
    // chancellor line is absent although the flag is set for all three.
    const std::vector<std::string> lines054{
        "`5**** `%STRENGTH CHANGE `5of `^ 1`5****`2",
        "`M1",
        "`5**** `%CHARM CHANGE `5of `^ 2`5****`2",
        "`}2",
        "`5**** `%DEFENCE CHANGE `5of `^ 3`5****`2",
        "`D3",
        "`5**** `%FOREST FIGHTS TODAY CHANGE `5****`2",
        "`5You now have `% 4 `5more `%FOREST FIGHTS`2!",
        "`,4",
        "`5**** `%HUMAN FIGHTS TODAY CHANGE `5****`2",
        "`5You now have `% 2 `5more `%HUMAN FIGHTS`2!",
        "`:2",
        "`5**** `%HIT POINTS CHANGE `5****`2",
        "`0Your hitpoints increased by `2 6 `0points`2",
        "`;6",
        "`5**** `%SKILL CHANGE `5****`2",
        "`0Your skill increased by `2 7 `0points`2",
        "`S7",
        "`5**** `%YOU GOT LAID `5****`2",
        "`{1",
        "`5**** `%EXPERIENCE CHANGE `5****`2",
        "`0You now have `2 19 `0more experience points!`2",
        "`E19",
        "`5**** `%GOLD `@ON HAND `%CHANGE `5****`2",
        "`0You now have `2 10 `0 more `@GOLD!`2",
        "`G10",
        "`5**** `%YOU'RE A PROUD PARENT! `5****`2",
        "`0You now have `2 1 `0more KIDS`0",
        "`K1",
        "`5**** `%BONUS POINTS AWARD `5****`2",
        "`0 13 `4GOLD `2deposited in BANK`2",
        "`b13",
    };
    // For strength, charm, defence and both kinds of fights the text names no amount; only the
    // command line carries it. The wording for kids differs from 054 as well.
    const std::vector<std::string> lines053{
        "`5**** `%STRENGTH CHANGE `5****`2",
        "`M1",
        "`5**** `%CHARM CHANGE `5****`2",
        "`}2",
        "`5**** `%DEFENCE CHANGE `5****`2",
        "`D3",
        "`5**** `%FOREST FIGHTS TODAY CHANGE `5****`2",
        "`,4",
        "`5**** `%HUMAN FIGHTS TODAY CHANGE `5****`2",
        "`:2",
        "`5**** `%HIT POINTS CHANGE `5****`2",
        "`0Your hitpoints increased by `2 6 `0points`2",
        "`;6",
        "`5**** `%SKILL CHANGE `5****`2",
        "`0Your skill increased by `2 7 `0points`2",
        "`S7",
        "`5**** `%YOU GOT LAID `5****`2",
        "`{1",
        "`5**** `%EXPERIENCE CHANGE `5****`2",
        "`0You now have `2 19 `0more experience points!`2",
        "`E19",
        "`5**** `%GOLD `@ON HAND `%CHANGE `5****`2",
        "`0You now have `2 10 `0 more `@GOLD!`2",
        "`G10",
        "`5**** `%YOU'RE A DADDY/MOMMY! `5****`2",
        "`0You now have `2 1 `0more KIDS`0",
        "`K1",
        "`5**** `%BONUS POINTS AWARD `5****`2",
        "`0 13 `4GOLD `2deposited in BANK`2",
        "`b13",
    };
    // Read with the same index as releaseList, so it has to keep that order: 057, 054, 053.
    const std::vector<std::string>* expected[] = {&lines057, &lines054, &lines053};
    for (std::size_t i = 0; i < 3; ++i) {
        MailNode m(*releaseList[i]);
        // Fights, lays and kids stay within what each release lets through, so they arrive
        // unchanged. The 11 gems add no line in any of the three mails.
        m.s.totals = {.strength = 1,
                      .charm = 2,
                      .defence = 3,
                      .forestFights = 4,
                      .humanFights = 2,
                      .hitPoints = 6,
                      .skill = 7,
                      .lays = 1,
                      .gems = 11,
                      .kids = 1,
                      .experience = 9,
                      .gold = 10,
                      .bonusPoints = 13};
        m.s.chancellorSeen = 1;
        statsAndMessenger(m.s, StatsMode::MailOnly);
        EXPECT_EQ(m.mail(), mailOf(*expected[i])) << releaseList[i]->identity.programVersion;
    }
}

TEST(Mail, DeliveryCapsWhatTheReleaseCapsAndTheTotalsKeepIt) {
    // What is left of 12 forest fights, 4 human fights, 3 lays and 2 kids after delivery. Release
    // 057 cuts all four, 054 only the fights, and 053 lets these amounts through whole.
    struct Case {
        const Release* release;
        std::int16_t forestFights, humanFights, lays, kids;
    };
    const Case cases[] = {
        {&releases::release057(), 5, 3, 1, 1},
        {&releases::release054(), 5, 3, 3, 2},
        {&releases::release053(), 12, 4, 3, 2},
    };
    for (const Case& c : cases) {
        MailNode m(*c.release);
        m.s.totals.forestFights = 12;
        m.s.totals.humanFights = 4;
        m.s.totals.lays = 3;
        m.s.totals.kids = 2;
        writeMessengerMail(m.s);
        // The second mail shows that delivery writes the capped amount back to the totals and does
        // not subtract what was sent: with 12 forest fights, 057 mails 5 both times.
        writeMessengerMail(m.s);
        const SessionTotals& t = m.s.totals;
        EXPECT_EQ(t.forestFights, c.forestFights) << c.release->identity.programVersion;
        EXPECT_EQ(t.humanFights, c.humanFights) << c.release->identity.programVersion;
        EXPECT_EQ(t.lays, c.lays) << c.release->identity.programVersion;
        EXPECT_EQ(t.kids, c.kids) << c.release->identity.programVersion;
        // Holds two equal mails, so the second copy of a line lies exactly half the file after the
        // first. The comparison of find and rfind rests on that.
        const std::string mail = m.mail();
        // The line end belongs to the search text; without it a command for 5 would also match one
        // for 50.
        const std::string commands = "`," + std::to_string(c.forestFights) + "\r\n";
        // Both mails deliver the capped amount.
        EXPECT_EQ(mail.find(commands), mail.rfind(commands) - mail.size() / 2);
        EXPECT_NE(mail.find("\r\n`:" + std::to_string(c.humanFights) + "\r\n"), std::string::npos);
        EXPECT_NE(mail.find("\r\n`{" + std::to_string(c.lays) + "\r\n"), std::string::npos);
        EXPECT_NE(mail.find("\r\n`K" + std::to_string(c.kids) + "\r\n"), std::string::npos);
    }
}

TEST(Mail, OnlyGainsAreDelivered) {
    MailNode m;
    // A loss counts as no gain: experience of -10 brings the bad day line, and strength of -3
    // leaves no trace. Gems are not mailed even when gained.
    m.s.totals.experience = -10;
    m.s.totals.strength = -3;
    m.s.totals.gems = 5;
    writeMessengerMail(m.s);
    EXPECT_EQ(m.mail(), mailOf({badDay}));
}

TEST(Mail, IsAppendedToWhatTheMailFileHolds) {
    MailNode m;
    // The older letter carries a command of its own, so overwriting the file would cost the player
    // 5 gold as well as the text.
    m.node.dir.write("MAIL7.DAT", "`%An older letter\r\n`G5\r\n");
    m.s.totals.gold = 5;
    writeMessengerMail(m.s);
    writeMessengerMail(m.s);
    // Two calls give two full blocks, heading included. Nothing is merged, and the totals are not
    // cleared in between.
    const std::string block = mailOf({badDay, "`%GOLD `@ON HAND `%CHANGE `5of `^  5`2", "`G5"});
    EXPECT_EQ(m.mail(), "`%An older letter\r\n`G5\r\n" + block + block);
}

TEST(Mail, TheAccountNamesTheFileWithoutItsBlanksAndNeverAPathElsewhere) {
    MailNode m;
    m.s.dropFile[door_files::DropLine::Account] = " 12 ";
    EXPECT_EQ(mailFileName(m.s), "MAIL12.DAT");
    for (const std::string& account : std::initializer_list<std::string>{
             "7/../../x", "../7", "..\\7", "/tmp/7", "7\x1b", std::string("7\0", 2), std::string(250, '7')}) {
        m.s.dropFile[door_files::DropLine::Account] = account;
        try {
            writeMessengerMail(m.s);
            ADD_FAILURE() << account;
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.code, 64) << account;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(m.node.dir.path()));
}

// The sysop's stats screen: raise it all three times, then leave.
TEST(StatsScreen, EachYesRaisesEveryTotalAndShowsTheScreenAgain) {
    for (const Release* release : releaseList) {
        MailNode m(*release);
        m.s.dropFile[door_files::DropLine::Account] = " 12 ";
        for (int i = 0; i < 3; ++i) {
            m.node.visit.line.answer("(Y/N) ", i == 1 ? "y" : "Y");
        }
        m.node.visit.line.answer("(Y/N) ", "N");
        m.node.visit.line.answer(pausePrompt, "\r");
        statsAndMessenger(m.s, StatsMode::StatsScreen);
        const std::string version(release->identity.programVersion);
        const SessionTotals& t = m.s.totals;
        EXPECT_EQ(t.strength, 30) << version;
        EXPECT_EQ(t.bonusPoints, 3000) << version;
        EXPECT_EQ(t.gems, 30) << version;
        const bool extra = release != &releases::release057();
        EXPECT_EQ(t.experience, 150 + (extra ? 10 : 0)) << version;
        // Lays and kids go as earned only where the release says so.
        EXPECT_EQ(t.lays, extra ? 6 : 1) << version;

        const std::string sent = m.node.visit.line.sent();
        const std::string question = release == &releases::release053()
                                         ? "Increase ALL YOUR STATS for checking? "
                                         : "Increase ALL YOUR STATS for checking (NO CHEATING!) ? ";
        const std::string account = esc + "[0;32;40mACCOUNT # : " + esc + "[1;36;40m 12 \r\n";
        const std::string strength = esc + "[1;32;40m     STRENGTH : " + esc + "[0;32;40m 30\r\n";
        EXPECT_NE(sent.find(esc + "[1;31;40mYOUR STATS" + esc + "[0;32;40m...." + esc +
                            "[1;32;40m for this GAME PLAY!\r\n" + account),
                  std::string::npos)
            << version;
        EXPECT_NE(sent.find(strength + esc + "[1;32;40m        CHARM : " + esc + "[0;32;40m 30\r\n"),
                  std::string::npos)
            << version;
        EXPECT_NE(sent.find(question + esc + "[1;32;40m(Y/N) \r\n"), std::string::npos) << version;
        // Four screens: the first and one after each yes.
        std::size_t screens = 0;
        const std::string title = "YOUR STATS" + esc;
        for (auto at = sent.find(title); at != std::string::npos; at = sent.find(title, at + 1)) {
            ++screens;
        }
        EXPECT_EQ(screens, 4U) << version;
        EXPECT_NE(m.node.dir.read("MAIL12.DAT").find("\r\n`M30\r\n"), std::string::npos) << version;
    }
}

TEST(StatsScreen, Release054AddsTenExperienceAtEveryCall) {
    MailNode m(releases::release054());
    m.node.visit.line.answer("(Y/N) ", "N");
    m.node.visit.line.answer(pausePrompt, "\r");
    statsAndMessenger(m.s, StatsMode::StatsScreen);
    // Each call adds ten and then mails the whole total so far, so the mails say 10 and 20 and not
    // 10 twice.
    statsAndMessenger(m.s, StatsMode::MailOnly);
    EXPECT_EQ(m.s.totals.experience, 20);
    const std::string mail = m.mail();
    EXPECT_NE(mail.find("\r\n`E10\r\n"), std::string::npos);
    EXPECT_NE(mail.find("\r\n`E20\r\n"), std::string::npos);
}

TEST(StatsScreen, RaisesStopAtTheLimitsOfEachTotal) {
    MailNode m;
    // A raise adds ten to strength, and 32770 would not fit in 16 bits. The total has to stop at
    // 32767 instead of wrapping to a negative number.
    m.s.totals.strength = 32760;
    m.s.totals.gold = std::numeric_limits<std::int32_t>::max() - 10;
    m.node.visit.line.answer("(Y/N) ", "Y");
    m.node.visit.line.answer("(Y/N) ", "N");
    m.node.visit.line.answer(pausePrompt, "\r");
    statsAndMessenger(m.s, StatsMode::StatsScreen);
    EXPECT_EQ(m.s.totals.strength, 32767);
    EXPECT_EQ(m.s.totals.gold, std::numeric_limits<std::int32_t>::max());
}

// Whole visits: what the orderly exit and the other endings leave behind.
struct ExitVisit : ::testing::Test {
    Node node;
    void SetUp() override { node.writeStandardFiles(); }
    // The caller in the standard files is player record 1, the first in the file, so decoding the
    // first recordSize bytes is enough.
    players::PlayerRecord saved() const { return decode(node.dir.read("SKYHOL.DAT").substr(0, recordSize)); }
};

TEST_F(ExitVisit, TheOrderlyExitSavesTheRecordThenWritesTheMail) {
    node.visit.line.answer("(I,J,V,S,R) ", "R");
    EXPECT_EQ(node.run(), 0);
    EXPECT_EQ(saved().lastPlayed, "01-19-1996");
    EXPECT_EQ(node.dir.read("MAIL7.DAT"), mailOf({badDay}));
    EXPECT_TRUE(node.console.showedInOrder(
        {"SKYHOL.DAT FOUND!", "FOUND!", "Y'ALL COME BACK SOON NOW!......", "PLAYER RECORD :  1"}));
    EXPECT_NE(node.dir.read("NODE1.LOG").find("exited SKYHOLLOW IGM"), std::string::npos);
}

TEST(ExitVisits, EachProgramMailsInItsOwnForm) {
    const std::string tenExperience = mailOf(
        {"`5**** `%EXPERIENCE CHANGE `5****`2", "`0You now have `2 10 `0more experience points!`2", "`E10"});
    struct Case {
        const Release* release;
        // The older programs offer neither V nor S. The scripted answer waits for the exact
        // prompt, so each program needs its own.
        const char* menuPrompt;
        std::string mail;
    };
    const Case cases[] = {
        {&releases::release057(), "(I,J,V,S,R) ", mailOf({badDay})},
        {&releases::release054(), "(I,J,R) ", tenExperience},
        {&releases::release053(), "(I,J,R) ", tenExperience},
    };
    for (const Case& c : cases) {
        Node node(*c.release);
        node.writeStandardFiles();
        node.visit.line.answer(c.menuPrompt, "R");
        EXPECT_EQ(node.run(), 0);
        EXPECT_EQ(node.dir.read("MAIL7.DAT"), c.mail) << c.release->identity.programVersion;
    }
}

TEST_F(ExitVisit, CarrierLossSavesNeitherTheRecordNorTheMail) {
    node.visit.line.dropCarrierAfterSending(1);
    // Losing the caller still ends the program with status 0; the difference from an orderly exit
    // lies in the files it leaves alone.
    EXPECT_EQ(node.run(), 0);
    // The whole record is compared, so a change to any of its fields would show, not just a new
    // date.
    EXPECT_EQ(saved(), testing::knownCaller());
    EXPECT_FALSE(node.dir.exists("MAIL7.DAT"));
}

TEST_F(ExitVisit, TheSysopsOptionFourMailsTheTotalsAndTheExitMailsThemAgain) {
    testing::DropFile drop;
    drop.lines[6] = "JANE";
    drop.lines[7] = "DOE";
    node.writeStandardFiles({}, drop);
    node.visit.line.answer("(I,J,V,S,R) ", "S");
    node.visit.line.answer("(1,2,3,4,5) ", "4");
    // One raise, then no, then the pause. Leaving the stats screen writes the first mail, and the
    // R at the main menu writes the second.
    node.visit.line.answer("(Y/N) ", "Y");
    node.visit.line.answer("(Y/N) ", "N");
    node.visit.line.answer(pausePrompt, "\r");
    node.visit.line.answer("(1,2,3,4,5) ", "5");
    node.visit.line.answer("(I,J,V,S,R) ", "R");
    EXPECT_EQ(node.run(), 0);
    const std::string mail = node.dir.read("MAIL7.DAT");
    // Both mails must be equal, so half the file is one mail. The exit sends the full totals
    // again, not just what was gained since the first mail.
    const std::string block = mail.substr(0, mail.size() / 2);
    EXPECT_EQ(mail, block + block);
    // The single raise gives ten points of strength.
    EXPECT_NE(block.find("\r\n`M10\r\n"), std::string::npos);
    EXPECT_NE(block.find("\r\n`,5\r\n"), std::string::npos);
}

TEST_F(ExitVisit, AnAccountThatWouldLeaveTheDirectoryEndsInTheTrapWithoutMail) {
    testing::DropFile drop;
    // The first line of the drop file supplies the account. Put between MAIL and .DAT it would
    // give MAIL7/../../x.DAT.
    drop.lines[0] = "7/../../x";
    node.writeStandardFiles({}, drop);
    // That path can be followed only if MAIL7 exists as a directory. Without it the open would
    // fail anyway and the test would prove nothing about the check of the name.
    std::filesystem::create_directory("MAIL7");
    node.visit.line.answer("(I,J,V,S,R) ", "R");
    EXPECT_EQ(node.run(), 0);
    EXPECT_TRUE(node.console.showedInOrder({"Please notify SYSOP: Pgm failure in SKYHOLLOW IGM DOOR",
                                            "Error  64 in line  0", "Bad File Name Specified"}));
    // Where the path would lead: up out of MAIL7, then up once more, to a file beside the node's
    // directory.
    EXPECT_FALSE(std::filesystem::exists(node.dir.path() + "/../x.DAT"));
    EXPECT_TRUE(std::filesystem::is_empty("MAIL7"));
    EXPECT_NE(node.dir.read("NODE1.LOG").find("ERROR -----> Bad File Name Specified\r\n"), std::string::npos);
}

}  // namespace
}  // namespace sky::players
