#include "terminal/input.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "base/endings.hpp"
#include "doubles/visit.hpp"
#include "terminal/events.hpp"

namespace sky::terminal {
namespace {

using testing::TestSession;
using namespace std::string_literals;

const std::string esc = "\x1b";

// Shared by a test that answers the prompt and one that lets its single minute run out.
void mainMenuRead(Session& s) {
    readInput(s, {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = "(I,J,V,S,R) ", .colour = 8});
}

TEST(ReadInput, MainMenuPromptThenOneKeyAsTypedWithoutEcho) {
    TestSession t;
    t.line.arrive(1500, "j");
    mainMenuRead(t.s);
    EXPECT_EQ(t.s.inputText, "j");
    // The CR LF belongs to the prompt and does not wait for the key: the idle-limit test sees it
    // with nothing typed. The j itself is not sent back.
    EXPECT_EQ(t.line.sent(), esc + "[1;30;40m(I,J,V,S,R) \r\n");
}

TEST(ReadInput, KeysAndTheirEndings) {
    struct Case {
        const char* name;
        std::int16_t maxKeys;
        std::string typed;
        std::string answer;
    };
    // A maxKeys of 0 sets no limit, so only ENTER ends the read. Backspace is neither stored nor
    // obeyed: "ab", backspace, "c" gives "abc".
    const Case cases[] = {
        {"one key ends without ENTER", 1, "x", "x"},      {"ENTER alone is empty", 1, "\r", ""},
        {"backspace alone is empty", 1, "\b", ""},        {"no limit: only ENTER ends", 0, "ab", "ab"},
        {"backspace removes nothing", 0, "ab\bc", "abc"}, {"two keys", 2, "xy", "xy"},
    };
    for (const Case& c : cases) {
        TestSession t;
        std::int64_t at = 1000;
        for (const char byte : c.typed) {
            // Keys come a second apart, starting at 2000 ms, and the closing ENTER follows a
            // second after the last; reads that end at their key limit do not need it.
            t.line.arrive(at += 1000, std::string(1, byte));
        }
        t.line.arrive(at + 1000, "\r");
        readInput(t.s, {.maxKeys = c.maxKeys, .idleMinutes = 5, .colour = 15});
        EXPECT_EQ(t.s.inputText, c.answer) << c.name;
    }
}

// A paste, a line-mode client or a telnet ENTER brings many bytes between two
// polls: each one is a key, without a wait between them.
TEST(ReadInput, EveryByteOfABurstCounts) {
    // The telnet bytes start at 0xff, and the block from 0xff 0xfa to 0xff 0xf0 is skipped whole
    // with its VT100 text, leaving "ab". The literals are split so that the letters a and b are
    // not read as hex digits, and the s suffix keeps embedded NULs.
    const struct {
        const char* name;
        std::int16_t maxKeys;
        std::string burst;
        std::string answer;
    } cases[] = {
        {"the first byte ends a one-key read", 1, "xyz", "x"},
        {"a line and CR", 0, "abc\r", "abc"},
        {"a line and CR LF", 0, "abc\r\n", "abc"},
        {"a line and CR NUL", 0, "abc\r\0"s, "abc"},
        {"ENTER alone as CR LF", 0, "\r\n", ""},
        {"telnet commands are no keys", 0,
         "\xff\xfb\x01"
         "a\xff\xfa\x18\x00VT100\xff\xf0"
         "b\r"s,
         "ab"},
        {"a telnet command alone is no key press", 1, "\xff\xfd\x03k", "k"},
    };
    for (const auto& c : cases) {
        TestSession t;
        t.line.arrive(2000, c.burst);
        readInput(t.s, {.maxKeys = c.maxKeys, .idleMinutes = 1, .colour = 15});
        EXPECT_EQ(t.s.inputText, c.answer) << c.name;
        EXPECT_LE(t.clock.elapsed(), 3000) << c.name;  // the poll that found the burst took it all
    }
}

// What came after the answer is no answer to the next question, unless it
// is another read for the same one (a pause waiting for its ENTER).
TEST(ReadInput, TheRestOfABurstIsDroppedAtTheNextPromptButNotAtAReadForTheSameAnswer) {
    // The first read takes a; "b", CR and "cd" are still waiting and are thrown away when the next
    // read starts, so that one has to wait for k.
    TestSession t;
    t.line.arrive(2000, "ab\rcd");
    readInput(t.s, {.maxKeys = 1});
    EXPECT_EQ(t.s.inputText, "a");
    t.line.arrive(5000, "k");
    readInput(t.s, {.maxKeys = 1});
    EXPECT_EQ(t.s.inputText, "k");
    EXPECT_GE(t.clock.elapsed(), 5000);

    t.line.arrive(8000, "xy");
    readInput(t.s, {.maxKeys = 1});
    // sameAnswer skips the discarding, so y is still there and no further wait is needed.
    readInput(t.s, {.maxKeys = 1, .sameAnswer = true});
    EXPECT_EQ(t.s.inputText, "y");
    EXPECT_LT(t.clock.elapsed(), 9000);
}

// Only what comes with the CR can be the rest of its ENTER.
TEST(ReadInput, ALoneLfOrNulAtALaterPromptIsItsAnswer) {
    for (const std::string& key : {"\n"s, "\0"s}) {
        TestSession t;
        t.line.arrive(2000, "abc\r");
        t.line.answer("(Y/N) ", key + "y");
        readInput(t.s, {.maxKeys = 0, .idleMinutes = 1, .colour = 15});
        EXPECT_EQ(t.s.inputText, "abc");
        readInput(t.s, {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = "(Y/N) ", .colour = 10});
        EXPECT_EQ(t.s.inputText, key);
    }
}

TEST(ReadInput, BytesWaitingBeforeThePromptAreDiscarded) {
    TestSession t;
    // Already there when the read begins, so it cannot be meant as an answer to it.
    t.line.arrive(0, "q");
    t.line.arrive(3000, "k");
    readInput(t.s, {.maxKeys = 1, .idleMinutes = 1, .colour = 15});
    EXPECT_EQ(t.s.inputText, "k");
}

TEST(ReadInput, ALocalKeyComesBeforeAWaitingRemoteByte) {
    TestSession t;
    t.line.arrive(2000, "R");
    // Both keys are due at the same moment, which leaves the order of polling to decide.
    t.console.pressByte(2000, 'L');
    readInput(t.s, {.maxKeys = 2, .idleMinutes = 1, .colour = 15});
    EXPECT_EQ(t.s.inputText, "LR");
}

TEST(ReadInput, EchoSendsEachKeyAndShowsItLocally) {
    TestSession t;
    t.line.arrive(1000, "4");
    t.line.arrive(2000, "2");
    t.line.arrive(3000, "\r");
    readInput(
        t.s, {.maxKeys = 0, .idleMinutes = 180, .text = "What is your guess?  ", .colour = 15, .echo = true});
    EXPECT_EQ(t.s.inputText, "42");
    // The ENTER that ends the read is not echoed, so the line stays at the end of the answer.
    EXPECT_EQ(t.line.sent(), esc + "[1;37;40mWhat is your guess?  42");
    EXPECT_EQ(t.s.screen.rowText(1).substr(0, 23), "What is your guess?  42");
}

TEST(ReadInput, WaitingBlocksOncePerSecondInsteadOfSpinning) {
    TestSession t;
    t.line.arrive(30'000, "x");
    readInput(t.s, {.maxKeys = 1, .idleMinutes = 1, .colour = 15});
    // Thirty seconds of waiting may take about one sleep per second, with two to spare.
    EXPECT_LE(t.clock.sleeps(), 32);
}

TEST(IdleLimit, MainMenuMinuteRunsOutWithItsTextsThenTheOrderlyExit) {
    TestSession t;
    EXPECT_THROW(mainMenuRead(t.s), ReturnRequested);
    const std::string prompt = esc + "[1;30;40m(I,J,V,S,R) \r\n";
    EXPECT_EQ(t.line.sent(), prompt + esc + "[1;37;40m\a\r\n" + esc + "[1;37;40m\r\n" + esc +
                                 "[1;35;40mNO INPUT in  1 minute(s).... RETURNING to LORD\r\n" + esc +
                                 "[1;33;40mWake up TURDBRAIN!\r\n");
    // A minute from the prompt, then the three-second pause.
    EXPECT_GE(t.clock.elapsed(), 63'000);
    EXPECT_LT(t.clock.elapsed(), 65'000);
}

TEST(IdleLimit, TypingDoesNotExtendIt) {
    TestSession t;
    // Keys arrive every ten seconds without ENTER. Restarting the minute at each key would keep
    // the read alive far beyond the 65 seconds allowed below.
    for (std::int64_t at = 10'000; at < 200'000; at += 10'000) {
        t.line.arrive(at, "1");
    }
    EXPECT_THROW(readInput(t.s, {.maxKeys = 0, .idleMinutes = 1, .colour = 15}), ReturnRequested);
    EXPECT_LT(t.clock.elapsed(), 65'000);
}

// Collects the figures in the order they were sent. The pattern accepts a minus sign so that a
// negative figure would show up in the result instead of being passed over.
std::vector<int> warningFigures(const std::string& sent) {
    static const std::regex warning(R"(\*\* You have +(-?\d+) minutes remaining! \*\*)");
    std::vector<int> figures;
    for (auto it = std::sregex_iterator(sent.begin(), sent.end(), warning); it != std::sregex_iterator();
         ++it) {
        figures.push_back(std::stoi((*it)[1]));
    }
    return figures;
}

TEST(TimeLimit, WarnsThreeTwoOneZeroThenEndsTheVisit) {
    TestSession t;
    // sessionEnd counts seconds of the day, and the virtual clock starts at 10:00:00.
    t.s.sessionEnd = 10 * 3600 + 240;  // four minutes from the start
    EXPECT_THROW(readInput(t.s, {.maxKeys = 0, .idleMinutes = 60, .colour = 15}), ReturnRequested);
    EXPECT_EQ(warningFigures(t.line.sent()), (std::vector<int>{3, 2, 1, 0}));
    const std::string sent = t.line.sent();
    EXPECT_NE(sent.find(esc + "[1;37;40m\a" + esc + "[1;33;40m** You have  3 minutes remaining! **\r\n"),
              std::string::npos);
    EXPECT_NE(sent.find(esc + "[1;37;40m\a" + esc + "[1;31;40m*** TIME LIMIT EXCEEDED! ***\r\n"),
              std::string::npos);
    // The notice at the deadline, then two seconds.
    EXPECT_GE(t.clock.elapsed(), 242'000);
    EXPECT_LT(t.clock.elapsed(), 244'000);
}

// The virtual clock, noting the moment each sleep ends.
class WakeLog final : public Clock {
public:
    explicit WakeLog(testing::VirtualClock& clock) : clock_(clock) {}
    WallTime now() override { return clock_.now(); }
    void sleepFor(std::chrono::milliseconds longest) override {
        clock_.sleepFor(longest);
        wakes.push_back(clock_.elapsed());
    }
    std::vector<std::int64_t> wakes;

private:
    // Borrowed, so the VirtualClock has to outlive this wrapper.
    testing::VirtualClock& clock_;
};

TEST(TimeLimit, AnIdleWaitWakesOnlyWhenSomethingIsDue) {
    // Counted from the prompt, 180, 150, 89 and 30 seconds left of 240 fall at 60, 90, 151 and 210
    // seconds. Both closing pauses sleep one second at a time, hence the single steps at the end
    // of each list.
    const struct {
        const char* name;
        std::int32_t secondsLeft;
        std::int16_t idleMinutes;
        std::vector<std::int64_t> wakes;  // milliseconds from the prompt
    } cases[] = {
        // New minutes figures at 1 and 61 s; the idle limit at 61 s, then its
        // three-second pause.
        {"idle limit", 29 * 60, 1, {1000, 61'000, 62'000, 63'000, 64'000}},
        // Figures at 1, 61, 121 and 181 s; warnings at 180, 150, 89 and 30 s
        // left; the limit, then its two-second pause.
        {"time limit",
         240,
         60,
         {1000, 60'000, 61'000, 90'000, 121'000, 151'000, 181'000, 210'000, 240'000, 241'000, 242'000}},
    };
    for (const auto& c : cases) {
        testing::Visit v;
        WakeLog clock(v.clock);
        // The same devices a Visit would hand over, except that the clock is the recording one.
        Session s(releases::release057(), {v.opener, v.console, clock, v.random, v.systemLog});
        testing::asRunningVisit(s, v.opener);
        s.sessionEnd = 10 * 3600 + c.secondsLeft;
        EXPECT_THROW(readInput(s, {.maxKeys = 0, .idleMinutes = c.idleMinutes, .colour = 15}),
                     ReturnRequested)
            << c.name;
        // The whole list has to match, so one needless wake-up fails the test just as a missed one
        // does.
        EXPECT_EQ(clock.wakes, c.wakes) << c.name;
    }
}

TEST(TimeLimit, MinutesThatAreNotANumberEndTheVisitAtTheFirstPoll) {
    TestSession t;
    // The end lies a minute in the past. The warning must show 0 and not a negative number, and
    // the visit ends although the idle minute has hardly begun.
    t.s.sessionEnd = 10 * 3600 - 60;
    EXPECT_THROW(readInput(t.s, {.maxKeys = 1, .idleMinutes = 1, .colour = 15}), ReturnRequested);
    EXPECT_EQ(warningFigures(t.line.sent()), (std::vector<int>{0}));
    EXPECT_LT(t.clock.elapsed(), 3000);
}

TEST(TimeLimit, TheStatusFigureIsRefreshedInPlace) {
    TestSession t;
    t.s.screen.setWindow(2, 23);
    // A recognisable position, to show that drawing the figure in row 24, outside the window, puts
    // the cursor back.
    t.s.screen.locate(5, 7);
    checkTimeLeft(t.s);
    EXPECT_EQ(t.s.timeLeftText, " 29");
    // Offset 72 is column 73, as columns count from 1. The leading space is part of the stored
    // text.
    EXPECT_EQ(t.s.screen.rowText(24).substr(72, 4), " 29 ");
    EXPECT_EQ(t.s.screen.cell(24, 73).attr, attribute(0, 15));
    EXPECT_EQ(t.s.screen.cursorRow(), 5);
    EXPECT_EQ(t.s.screen.cursorColumn(), 7);
    EXPECT_EQ(t.s.screen.colour(), attribute(14, 0));
    // Only the cursor is put back: the window's top is now 1 instead of 2, and the colour is
    // yellow.
    EXPECT_EQ(t.s.screen.windowTop(), 1);
    EXPECT_EQ(t.line.sent(), "");
}

TEST(TimeLimit, CarriesOverMidnight) {
    testing::Visit v(testing::VirtualClock::at(23, 59, 0));
    Session s(releases::release057(), v.devices());
    // 86340 + 600 = 86940, beyond the 86400 seconds of a day, so the end stays larger than any
    // time the clock can show after midnight.
    s.sessionEnd = 23 * 3600 + 59 * 60 + 600;  // ten minutes on, past midnight
    s.bell = "\a";
    v.line.arrive(300'000, "x");
    std::int16_t irq = 0;
    s.kit.openComm(v.opener, {.port = 1, .irq = irq, .handshake = 3});
    readInput(s, {.maxKeys = 1, .idleMinutes = 10, .colour = 15});
    EXPECT_EQ(s.inputText, "x");
    // The key comes at 00:04:00, five of the ten minutes after the start.
    EXPECT_EQ(s.timeLeftText, " 5");
    EXPECT_THROW(readInput(s, {.maxKeys = 1, .idleMinutes = 1, .colour = 15}), ReturnRequested);
    // The second read starts near 300 s; one idle minute and the three-second pause bring it to
    // about 363 s, so the idle limit also works after midnight.
    EXPECT_LT(v.clock.elapsed(), 370'000);
}

TEST(PauseForEnter, ShowsItsPromptAndWaitsForAZeroValuedLine) {
    TestSession t;
    std::int64_t at = 0;
    // "12" has a non-zero value, so its ENTER does not end the pause; "abc" counts as zero and
    // does. Seven keys at one per second give the 7000 ms below.
    for (const char key : std::string("12\rabc\r")) {
        t.line.arrive(at += 1000, std::string(1, key));
    }
    pauseForEnter(t.s);
    EXPECT_EQ(t.s.inputText, "");
    EXPECT_GE(t.clock.elapsed(), 7000);
    const std::string prompt = esc + "[1;33;40m \r\n" + esc + "[0;32;40m\xB0\xB1\xB2\xDB Press" + esc +
                               "[1;37;40m ENTER " + esc + "[0;32;40m\xDB\xB2\xB1\xB0";
    // None of the typed characters appear, so the pause reads without echo.
    EXPECT_EQ(t.line.sent(), prompt + esc + "[1;37;40m" + esc + "[1;37;40m" + esc + "[1;37;40m\r\n");
}

}  // namespace
}  // namespace sky::terminal
