/*
 * Drives StdioLine over pipes and pseudo-terminals that take the place of the caller's connection.
 * Small output is held by send until flush, except for the first byte that answers input just
 * read. Input and hang-ups reach the line when NodeEvents sleeps, so tests call tick before they
 * ask for them. Other tests let the caller stall or vanish and check that the flush still ends and
 * carrier drops. Two put a SerialKit on top, handing it the prepared line through HandOver.
 */
#include "platform/stdio_line.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/endings.hpp"
#include "descriptors.hpp"
#include "platform/node_events.hpp"
#include "platform/shutdown_signals.hpp"
#include "terminal/serial_kit.hpp"
#include "termios_compare.hpp"

namespace sky::platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::Pipe;
using testing::Pty;
using testing::readBytes;
using testing::readNow;
using testing::writeAll;

// The values run from 0 to 250 and repeat only after 251 bytes. As 251 divides neither the
// 1000-byte pieces nor a power of two, a lost or swapped block shows up in the comparison.
std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>(i * 7 % 251);
    }
    return text;
}

// Hands the kit a line made beforehand, as the platform's opener would.
class HandOver : public terminal::LineOpener {
public:
    explicit HandOver(std::unique_ptr<StdioLine> line) : line_(std::move(line)) {}
    // Moves the line out, so one opener serves one open; a second would hand over a null pointer.
    // The settings asked for are ignored.
    terminal::OpenedLine open(const terminal::LineSettings&) override { return {std::move(line_), {}}; }

private:
    std::unique_ptr<StdioLine> line_;
};

class StdioLineTest : public ::testing::Test {
protected:
    // Makes the line look at its descriptors now instead of after its
    // check interval.
    Wake tick() { return events->sleep(0ms); }

    std::shared_ptr<NodeEvents> events = std::make_shared<NodeEvents>();
    Pipe in;
    Pipe out;
};

TEST_F(StdioLineTest, SendsBytesExactlyAndReadsInput) {
    StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
    // The s suffix keeps the NUL and the two bytes after it; a plain literal would end there. That
    // makes eight bytes, with a bare LF that must not gain a CR.
    const std::string bytes = "A\r\nB\n\0\xff\x1b"s;
    line.send(bytes);
    EXPECT_EQ(readNow(out.readEnd.get()), "");  // held until flushed
    line.flush();
    EXPECT_EQ(readBytes(out.readEnd.get(), bytes.size()), bytes);

    writeAll(in.writeEnd.get(), "xy");
    tick();
    ASSERT_TRUE(line.dataWaiting());
    EXPECT_EQ(line.readByte(), 'x');
    ASSERT_TRUE(line.dataWaiting());
    EXPECT_EQ(line.readByte(), 'y');
    EXPECT_FALSE(line.dataWaiting());
    EXPECT_TRUE(line.carrier());
}

TEST_F(StdioLineTest, TheFirstByteOfAnAnswerGoesOutAtOnceTheRestAtTheFlush) {
    StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
    writeAll(in.writeEnd.get(), "x");
    tick();  // the caller's key wakes the door
    ASSERT_TRUE(line.dataWaiting());
    EXPECT_EQ(line.readByte(), 'x');
    line.send("MENU");
    // Reading the x made an answer due, so the M skips the buffer. ENU stays behind and leaves
    // with the prompt, which makes the nine bytes read below.
    EXPECT_EQ(readNow(out.readEnd.get()), "M");
    line.send("(Y/N) ");
    EXPECT_EQ(readNow(out.readEnd.get()), "");  // the prompt waits for the flush
    line.flush();
    EXPECT_EQ(readBytes(out.readEnd.get(), 9), "ENU(Y/N) ");

    tick();  // a wake with nothing from the caller owes no answer
    line.send("P");
    EXPECT_EQ(readNow(out.readEnd.get()), "");
}

TEST_F(StdioLineTest, EndOfInputDropsCarrierAndNoLongerWakesTheSleep) {
    StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
    writeAll(in.writeEnd.get(), "z");
    // With the last writer gone, the pipe still yields the z and only then reports its end.
    in.writeEnd.reset();
    tick();
    ASSERT_TRUE(line.dataWaiting());  // what came before the end still counts
    EXPECT_EQ(line.readByte(), 'z');
    tick();
    EXPECT_FALSE(line.carrier());
    EXPECT_EQ(events->sleep(20ms), Wake::Timeout);
}

TEST_F(StdioLineTest, WriteToAClosedReaderDropsCarrierWithoutDying) {
    // Among other things this sets SIGPIPE to be ignored. With the default action, writing to a
    // pipe without a reader would kill the test process.
    const ShutdownSignals signals(*events);
    StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
    out.readEnd.reset();
    line.send("hello");
    line.flush();
    EXPECT_FALSE(line.carrier());
    line.send("more");  // dropped, harmless
    line.flush();
}

TEST_F(StdioLineTest, TheDiscardBeforeAPromptDropsWhatCameInJustAfterTheLineLooked) {
    HandOver opener(std::make_unique<StdioLine>(in.readEnd.get(), out.writeEnd.get(), events));
    terminal::SerialKit kit;
    kit.openComm(opener, {.port = 1, .handshake = 3, .fossil = true});
    writeAll(in.writeEnd.get(), "abc");
    tick();
    ASSERT_NE(kit.dataWaiting(), 0);
    EXPECT_EQ(kit.readByte(), 'a');
    // In the kernel only, the line having looked a moment ago.
    writeAll(in.writeEnd.get(), "def");
    // Stale input sits in two places: bc already taken in by the line, def still in the pipe. Both
    // have to go, or the read after the g would give b or d.
    kit.flushInput();
    writeAll(in.writeEnd.get(), "g");
    tick();
    ASSERT_NE(kit.dataWaiting(), 0);
    EXPECT_EQ(kit.readByte(), 'g');
    kit.closeComm();
}

TEST_F(StdioLineTest, LargeOutputWaitsForASlowReader) {
    const std::string bytes = pattern(300'000);  // several times a pipe's capacity
    std::string received;
    // The reader has to run before the sending starts. 300,000 bytes do not fit in the pipe, so
    // without it the flush would wait for room that never comes.
    std::thread reader([&] { received = readBytes(out.readEnd.get(), bytes.size()); });
    {
        StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            line.send(std::string_view(bytes).substr(at, 1000));
        }
        line.flush();
        EXPECT_TRUE(line.carrier());
    }
    // The thread writes to received until it ends, so the comparison must come after the join.
    reader.join();
    EXPECT_EQ(received, bytes);
}

TEST_F(StdioLineTest, ShutdownSignalEndsAFlushBlockedOnAStalledCaller) {
    const ShutdownSignals signals(*events);
    StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
    std::thread bbs([] {
        // Gives the main thread time to fill the pipe and block in the flush.
        std::this_thread::sleep_for(50ms);
        // kill addresses the whole process, so the handler may run on either thread. The flush
        // must be woken even when its own system call was not interrupted.
        kill(getpid(), SIGTERM);
    });
    line.send(pattern(300'000));  // nobody reads: the pipe fills up
    line.flush();
    bbs.join();
    EXPECT_TRUE(events->closing());
    EXPECT_FALSE(line.carrier());
}

TEST_F(StdioLineTest, ACallerWhoTakesNothingEndsTheVisitAsACarrierLoss) {
    // The kit over the line, as the door drives it, with the two minutes cut short.
    auto line = std::make_unique<StdioLine>(in.readEnd.get(), out.writeEnd.get(), events);
    // Has to happen before the line is moved into the opener, after which the test can no longer
    // reach it.
    line->setPatience({.stalledSend = 50ms});
    HandOver opener(std::move(line));
    terminal::SerialKit kit;
    std::int16_t irq = 0;
    kit.openComm(opener, {.port = 1, .irq = irq, .handshake = 3, .fossil = true});
    kit.enableCarrierEvent(true);
    const std::string screen = pattern(420'000);  // nobody reads: the pipe fills up
    // The loss may come to light in any of the three calls; the test accepts the exception from
    // each.
    EXPECT_THROW(
        {
            kit.sendText(screen);
            kit.flush();
            kit.checkCarrier();
        },
        CarrierLost);
    kit.closeComm();
}

TEST_F(StdioLineTest, SleepEndsWhenTheCallerSendsAndTheByteIsThereAtOnce) {
    StdioLine line(in.readEnd.get(), out.writeEnd.get(), events);
    // The line has now just looked and found nothing, so by its interval it need not look again
    // yet. The wake itself has to bring it the byte.
    EXPECT_FALSE(line.dataWaiting());
    writeAll(in.writeEnd.get(), "k");
    // A minute is far longer than the test should take, so a byte that failed to wake the sleep
    // would show as Timeout.
    EXPECT_EQ(events->sleep(60s), Wake::Device);
    ASSERT_TRUE(line.dataWaiting());
    EXPECT_EQ(line.readByte(), 'k');
    // Read and gone: the next sleep is not cut short by it.
    EXPECT_EQ(events->sleep(20ms), Wake::Timeout);
}

TEST_F(StdioLineTest, PtyIsRawForTheVisitAndRestoredAfterIt) {
    Pty pty;
    ASSERT_GE(pty.slave.get(), 0);
    const termios original = pty.slaveSettings();
    {
        // One terminal serves as input and output. Its settings have to be remembered before it
        // turns raw; remembering them again for the second descriptor would bring raw mode back at
        // the end.
        StdioLine line(pty.slave.get(), pty.slave.get(), events);
        const termios raw = pty.slaveSettings();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
        EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

        line.send("A\nB\r\n\xff");
        line.flush();
        // With output processing on, the bare LF after the A would arrive as CR LF.
        EXPECT_EQ(readBytes(pty.master.get(), 6), "A\nB\r\n\xff");

        // In the terminal's usual mode the CR would become LF and \x03 would raise SIGINT instead
        // of being read.
        writeAll(pty.master.get(), "q\r\x03");
        tick();
        std::string got;
        while (line.dataWaiting()) {
            got += static_cast<char>(line.readByte());
        }
        EXPECT_EQ(got, "q\r\x03");
        EXPECT_EQ(readNow(pty.master.get()), "");  // no echo
    }
    EXPECT_TRUE(testing::sameSettings(pty.slaveSettings(), original));
}

TEST_F(StdioLineTest, HangUpOfTheCallersTerminalDropsCarrier) {
    Pty pty;
    ASSERT_GE(pty.slave.get(), 0);
    StdioLine line(pty.slave.get(), pty.slave.get(), events);
    pty.master.reset();
    tick();
    EXPECT_FALSE(line.carrier());
    // The hang-up stays visible to poll, so the line must no longer be watched or the sleep would
    // end at once.
    EXPECT_EQ(events->sleep(20ms), Wake::Timeout);
    line.close();
    line.close();
}

}  // namespace
}  // namespace sky::platform
