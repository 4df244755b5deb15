/*
 * Runs a LocalConsole on one end of a pseudo-terminal and plays the sysop at the other. Typed
 * bytes are written to the master, a tick lets the node's events take them in, and readKey() then
 * hands out the keys. In the other direction show() draws the model, at once when its flag is true
 * and otherwise paced by a clock the tests move themselves. Whatever reaches the master is read
 * without waiting, so an empty read means that nothing was drawn.
 */
#include "platform/local_console.hpp"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>

#include "descriptors.hpp"
#include "platform/frame_renderer.hpp"
#include "platform/node_events.hpp"
#include "termios_compare.hpp"

namespace sky::platform {
namespace {

using namespace std::chrono_literals;
using terminal::KeyKind;
using terminal::LocalKey;
using terminal::Screen;
using testing::Pipe;
using testing::Pty;
using testing::readNow;
using testing::writeAll;

// Shared by the tests and never set back, so they only add to it and rely on differences, not on
// its value.
std::int64_t fakeNow = 0;
std::int64_t fakeClock() {
    return fakeNow;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The sysop's terminal is the slave of a pty; the test reads what he would
// see from the master and types into it. Frame pacing runs on a fake clock.
class LocalConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(pty.slave.get(), 0);
        resize(25, 80);
    }
    void resize(unsigned short rows, unsigned short columns) {
        winsize size{};
        size.ws_row = rows;
        size.ws_col = columns;
        // Setting the size on the master also sets it for the slave, where the console looks.
        ioctl(pty.master.get(), TIOCSWINSZ, &size);
    }
    Wake tick() { return events->sleep(0ms); }
    std::vector<LocalKey> keys() {
        std::vector<LocalKey> got;
        while (const auto key = console.readKey()) {
            got.push_back(*key);
        }
        return got;
    }

    Pty pty;
    std::shared_ptr<NodeEvents> events = std::make_shared<NodeEvents>(fakeClock);
    // Declared after the events it is built from and the pty it draws on, so it is destroyed
    // before either of them.
    LocalConsole console{events, Charset::Utf8};
};

TEST_F(LocalConsoleTest, KeysComeDecodedFromARawTerminal) {
    console.attach(pty.slave.get(), pty.slave.get(), false);
    const termios raw = pty.slaveSettings();
    // Line mode would hold keys back until enter, echo would mix them into the output read from
    // the master, and signal mode would turn Ctrl-C into a signal.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

    // Six keys are typed but five come out, as the arrow between a and F10 is dropped.
    writeAll(pty.master.get(), "\x1bOPa\x1b[A\x1b[21~\r\xc3\xa9");
    EXPECT_EQ(tick(), Wake::Device);
    const std::vector<LocalKey> expected = {{KeyKind::F1, 0},
                                            {KeyKind::Byte, 'a'},
                                            {KeyKind::F10, 0},
                                            {KeyKind::Byte, 13},
                                            {KeyKind::Byte, 0x82}};
    EXPECT_EQ(keys(), expected);
}

TEST_F(LocalConsoleTest, EscapeWithNothingAfterItIsAKey) {
    console.attach(pty.slave.get(), pty.slave.get(), false);
    writeAll(pty.master.get(), "\x1b");
    tick();
    EXPECT_EQ(keys(), (std::vector<LocalKey>{{KeyKind::Byte, 27}}));
}

TEST_F(LocalConsoleTest, DrawsPacedFramesAndHandsTheTerminalBack) {
    const termios original = pty.slaveSettings();
    console.attach(pty.slave.get(), pty.slave.get(), false);
    Screen screen;
    screen.write("HELLO");
    console.show(screen, false);  // the first frame is never held back
    EXPECT_TRUE(contains(readNow(pty.master.get()), "HELLO"));

    screen.write("!");
    console.show(screen, false);  // a burst: held back
    EXPECT_EQ(readNow(pty.master.get()), "");
    console.show(screen, true);
    // Only the difference is sent, so the text of the first frame must not come again.
    const std::string diff = readNow(pty.master.get());
    EXPECT_TRUE(contains(diff, "!"));
    EXPECT_FALSE(contains(diff, "HELLO"));

    screen.write("?");
    fakeNow += 30'000'000;
    console.show(screen, false);  // the burst has lasted a frame's time
    EXPECT_TRUE(contains(readNow(pty.master.get()), "?"));

    console.bell();
    EXPECT_EQ(readNow(pty.master.get()), "\a");

    screen.write("#");
    console.show(screen, false);  // held back, and owed at the end
    // Finishing draws the frame still owed, then sends the leaving sequence as the very last
    // output, and puts the terminal settings back as they were before attach().
    console.finish();
    const std::string last = readNow(pty.master.get());
    EXPECT_TRUE(contains(last, "#"));
    EXPECT_EQ(last.substr(last.size() - leaveFrame().size()), leaveFrame());
    EXPECT_TRUE(testing::sameSettings(pty.slaveSettings(), original));

    console.show(screen, true);  // finished: nothing more
    EXPECT_EQ(readNow(pty.master.get()), "");
}

TEST_F(LocalConsoleTest, AfterASleepTheFirstChangeWaitsForTheCallersAnswer) {
    console.attach(pty.slave.get(), pty.slave.get(), false);
    Screen screen;
    screen.write("MENU");
    console.show(screen, true);
    // Empties the master, so that the next read sees only what is drawn after this point.
    readNow(pty.master.get());

    tick();  // the door waited; a key woke it long after the last frame
    // Far more than a frame's time has passed, yet the next unforced show() must hold back: after
    // a sleep the pacing starts from the first change, not from the last frame.
    fakeNow += 1'000'000'000;
    screen.write("A");
    console.show(screen, false);
    EXPECT_EQ(readNow(pty.master.get()), "");
    console.show(screen, true);  // the line is flushed, then the view drawn
    EXPECT_TRUE(contains(readNow(pty.master.get()), "A"));

    tick();
    screen.write("B");
    console.show(screen, false);
    fakeNow += 30'000'000;  // a long answer: the view lags it by a frame at most
    screen.write("C");
    console.show(screen, false);
    // Finding B and C side by side shows that the held change went out together with the later
    // one.
    EXPECT_TRUE(contains(readNow(pty.master.get()), "BC"));
}

TEST_F(LocalConsoleTest, FitsTheTerminalAndRedrawsWholeWhenItIsResized) {
    resize(24, 80);
    console.attach(pty.slave.get(), pty.slave.get(), false);
    Screen screen;
    screen.locate(25, 2);
    screen.write("STATUS");
    console.show(screen, true);
    EXPECT_EQ(readNow(pty.master.get()), drawFrame(screen, Charset::Utf8, {24, 80}));

    // The new size is in place before the event is raised, so the console finds it when it reacts.
    resize(40, 100);
    events->requestResize();  // what SIGWINCH does
    tick();
    console.show(screen, true);  // nothing changed in the model, yet all is drawn
    EXPECT_EQ(readNow(pty.master.get()), drawFrame(screen, Charset::Utf8, {40, 100}));
    console.show(screen, true);
    EXPECT_EQ(readNow(pty.master.get()), "");
}

TEST_F(LocalConsoleTest, TerminalThatHangsUpNoLongerWakesTheSleep) {
    console.attach(pty.slave.get(), pty.slave.get(), false);
    // Closing the far end hangs up the slave. A hung-up descriptor stays ready in poll, so if it
    // were still watched each sleep would return at once, and the last check would see Device
    // instead of Timeout.
    pty.master.reset();
    tick();
    EXPECT_FALSE(console.readKey().has_value());
    Screen screen;
    console.show(screen, true);
    EXPECT_EQ(events->sleep(20ms), Wake::Timeout);
}

TEST_F(LocalConsoleTest, ClosingFollowsTheNode) {
    // With no terminal attached, closing() still reports the node's shutdown.
    console.attachHeadless();
    EXPECT_FALSE(console.closing());
    events->requestShutdown();
    EXPECT_TRUE(console.closing());
}

}  // namespace
}  // namespace sky::platform
