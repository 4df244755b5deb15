#include "terminal/serial_kit.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/endings.hpp"
#include "doubles/node.hpp"
#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::Configuration;
using testing::DropFile;
using testing::knownCaller;
using testing::NodeDirectory;
using testing::playerFile;
using testing::ScriptedLine;
using testing::TestSession;
using testing::Visit;
using namespace std::string_literals;

// The keys the kit hands out, a byte a look, until none is waiting.
std::string keysWaiting(SerialKit& kit) {
    std::string keys;
    for (int look = 0; look < 64; ++look) {
        if (kit.dataWaiting() != 0) {
            keys += static_cast<char>(kit.readByte());
        }
    }
    return keys;
}

// A telnet client announces itself first thing, and the kit learns it before
// the first 0xFF it sends; a line that cannot carry telnet never does.
TEST(SerialKit, TelnetOnlyOnALineThatMayCarryItFromACallerWhoNegotiated) {
    const std::string screen = "\xdb\xff\xfb\x01";  // CP437 0xFF, then bytes that read as WILL ECHO
    const struct {
        const char* name;
        bool telnetLine;
        std::string sent;
        std::string toCaller;
        std::string keys;
    } cases[] = {
        {"a telnet client", true, "\xff\xfd\x01\xff\xfb\x03q", "\xdb\xff\xff\xfb\x01", "q"},
        {"no telnet client", true, "q", screen, "q"},
        {"the key 0xFF, the last byte waiting", true, "q\xff", screen, "q\xff"},
        {"a serial port", false, "\xff\xfd\x01q", screen, "\xff\xfd\x01q"},
    };
    for (const auto& c : cases) {
        TestSession t;
        t.line.carryTelnet(c.telnetLine);
        t.s.kit.openComm(t.opener, {.port = 1, .handshake = 3});
        t.line.arrive(1000, c.sent);
        t.clock.advance(1000);
        t.s.kit.sendText(screen);
        EXPECT_EQ(t.line.sent(), c.toCaller) << c.name;
        EXPECT_EQ(keysWaiting(t.s.kit), c.keys) << c.name;  // keys met on the way are kept
    }
}

// The LF or NUL after a CR is the rest of its ENTER only when it comes in the
// same arrival: one that comes later, or after the discard before a prompt
// dropped the CR, is a key.
TEST(SerialKit, TheSecondHalfOfAnEnterComesWithItsCrOrIsAKey) {
    const struct {
        const char* name;
        std::vector<std::string> arrivals;  // each looked at before the next comes
        bool discardFirst;                  // the first arrival dropped unread
        std::string keys;
    } cases[] = {
        {"CR LF in one arrival", {"a\r\nb"}, false, "a\rb"},
        {"CR NUL in one arrival", {"a\r\0b"s}, false, "a\rb"},
        {"LF after a CR that came earlier", {"a\r", "\n"}, false, "a\r\n"},
        {"NUL after a CR that came earlier", {"a\r", "\0"s}, false, "a\r\0"s},
        {"LF after a CR the discard dropped", {"a\r", "\n"}, true, "\n"},
        {"CR LF after a lone CR", {"\r", "\r\n"}, false, "\r\r"},
    };
    for (const auto& c : cases) {
        TestSession t;
        std::string keys;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            t.line.arrive(t.clock.elapsed() + 1000, c.arrivals[i]);
            t.clock.advance(1000);
            if (i == 0 && c.discardFirst) {
                t.s.kit.flushInput();
            } else {
                keys += keysWaiting(t.s.kit);
            }
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

// However the line finds out that the caller is gone, the visit ends before
// the door's next wait, not a minute later at the next thing due.
TEST(SerialKit, AHangUpFoundByAReadOrAWriteEndsTheVisitBeforeTheNextWait) {
    for (const auto notice : {ScriptedLine::Notice::OnRead, ScriptedLine::Notice::OnWrite}) {
        TestSession t;
        t.line.hangUpAt(1500, notice);
        EXPECT_THROW(readInput(t.s, {.maxKeys = 1, .idleMinutes = 1}), CarrierLost);
        EXPECT_LT(t.clock.elapsed(), 2000);
    }
}

// A UTF-8 caller gets each of the PC's glyphs in UTF-8, by a whole text or a
// coded text's byte at a time alike; what drives his terminal stays itself,
// and no glyph makes a 0xFF that telnet would need doubled. Off, the line is
// the CP437 it always was.
TEST(SerialKit, AUtf8CallerIsSentTheGlyphsInUtf8AndTheControlsAsTheyAre) {
    const std::string telnet = "\xff\xfd\x01";  // a telnet client's first negotiation
    const struct {
        const char* name;
        LineCharset charset;
        std::string arrived;
        std::string text;
        std::string sent;
    } cases[] = {
        {"boxes and shades", LineCharset::Utf8, "", "\xc9\xcd\xbb\xb0\xb1\xb2\xdb",
         "\u2554\u2550\u2557\u2591\u2592\u2593\u2588"},
        {"letters and signs", LineCharset::Utf8, "", "\x82\x9c\xe1\xf8\xfe",
         "\u00e9\u00a3\u00df\u00b0\u25a0"},
        {"ASCII, DEL and the controls", LineCharset::Utf8, "", "a~\x7f\x1b[1;37;40m\r\n\a\b\t\v\f\x1a\0"s,
         "a~\x7f\x1b[1;37;40m\r\n\a\b\t\v\f\x1a\0"s},
        {"the low glyphs", LineCharset::Utf8, "", "\x01\x03\x0e\x10\x11\x13\x18\x1e\x1f",
         "\u263a\u2665\u266b\u25ba\u25c4\u203c\u2191\u25b2\u25bc"},
        {"0xFF to a telnet caller", LineCharset::Utf8, telnet, "\xff", "\u00a0"},
        {"0xFF to a telnet caller in CP437", LineCharset::Cp437, telnet, "\xff", "\xff\xff"},
        {"CP437 as it is", LineCharset::Cp437, "", "\xc9\x01\x7f\r\n", "\xc9\x01\x7f\r\n"},
    };
    for (const auto& c : cases) {
        for (const bool byByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byByte ? ", a byte at a time" : ", whole"));
            TestSession t;
            t.s.kit.setCharset(c.charset);
            t.line.arrive(0, c.arrived);
            t.clock.advance(10);
            t.s.kit.flushInput();  // the prompt before, which learns of telnet
            if (byByte) {
                for (const char byte : c.text) {
                    t.s.kit.sendServicedByte(byte);
                }
            } else {
                t.s.kit.sendText(c.text);
            }
            EXPECT_EQ(t.line.sent(), c.sent);
        }
    }
}

// A glyph typed in a UTF-8 terminal is its one byte; what is no glyph of the
// PC's, or no UTF-8, is no key. Telnet and ENTER's second half go first.
TEST(SerialKit, AUtf8CallersGlyphIsOneKeyAndWhatIsNoGlyphNone) {
    const struct {
        const char* name;
        std::string sent;
        std::string keys;
    } cases[] = {
        {"ASCII", "aZ\r\x1b\x7f", "aZ\r\x1b\x7f"},
        {"letters, a shade, a box corner", "\u00e9\u00f1\u2592\u2554", "\x82\xa4\xb1\xc9"},
        {"a low glyph and the house", "\u263a\u2302", "\x01\x7f"},
        {"the no-break space is 0xFF", "\u00a0", "\xff"},
        {"no glyph of the PC's", "a\u20ac\U0001F600b", "ab"},
        {"overlong forms", "\xc1\x81\xe0\x81\x81\xf0\x80\x81\x81q", "q"},
        {"cut short by another byte", "\xe2\x96x\xc3\r", "x\r"},
        {"stray continuations and bytes no UTF-8 has", "\x80\xbf\xc0\xf8\xfe\xffk", "k"},
        {"surrogates", "\xed\xa0\x80z", "z"},
        {"around telnet and ENTER", "\xff\xfd\x01\u2588\r\n\xff\xfb\x03\u00e9", "\xdb\r\x82"},
    };
    for (const auto& c : cases) {
        TestSession t;
        t.s.kit.setCharset(LineCharset::Utf8);
        t.line.arrive(1000, c.sent);
        t.clock.advance(1000);
        EXPECT_EQ(keysWaiting(t.s.kit), c.keys) << c.name;
    }
}

// A sequence split between two packets is still one key; one begun before a
// prompt goes with the rest of what came before it.
TEST(SerialKit, AUtf8KeyMaySpanPacketsButNotAPrompt) {
    TestSession t;
    t.s.kit.setCharset(LineCharset::Utf8);
    t.line.arrive(1000, "\xe2\x96");
    t.line.arrive(1500, "\x88");
    t.clock.advance(1000);
    EXPECT_EQ(keysWaiting(t.s.kit), "");
    t.clock.advance(500);
    EXPECT_EQ(keysWaiting(t.s.kit), "\xdb");

    t.line.arrive(2000, "\xe2\x96");
    t.line.arrive(2500, "\x88x");
    t.clock.advance(500);
    EXPECT_EQ(keysWaiting(t.s.kit), "");
    t.s.kit.flushInput();
    t.clock.advance(500);
    EXPECT_EQ(keysWaiting(t.s.kit), "x");
}

// Keys of a burst count one at a time within a prompt, each echoed as the
// caller's terminal shows it.
TEST(SerialKit, AUtf8CallersAnswerIsReadKeyByKeyAndEchoedInUtf8) {
    TestSession t;
    t.s.kit.setCharset(LineCharset::Utf8);
    t.line.arrive(2000, "\u00e9\u2588a\r");
    readInput(t.s, {.maxKeys = 0, .idleMinutes = 1, .colour = 15, .echo = true});
    EXPECT_EQ(t.s.inputText,
              "\x82\xdb"
              "a");
    EXPECT_EQ(t.line.sent(), "\x1b[1;37;40m\u00e9\u2588a");
}

// The door's texts and the ANSI screen in UTF-8; a RIP caller's terminal
// reads CP437, its screen and the door's texts alike.
TEST(SerialKit, AVisitInUtf8SendsTheAnsiScreenInUtf8AndARipCallersAsItIs) {
    for (const bool rip : {false, true}) {
        SCOPED_TRACE(rip ? "RIP" : "ANSI");
        NodeDirectory dir;
        Visit visit;
        DropFile drop;
        drop.lines[2] = rip ? "RIP YES" : "NO RIP";
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write(rip ? "INTRO1.RIP" : "INTRO1.ANS", "\xdb\xb0 intro\r\n");
        visit.line.answer(" MORE ", "\r");
        visit.line.answer("(I,J,", "J");
        EXPECT_EQ(frame::runDoor(releases::release057(), "1", visit.devices(), LineCharset::Utf8), 0);
        const std::string& sent = visit.line.sent();
        EXPECT_NE(sent.find(rip ? "\xdb\xb0 intro\r\n" : "\u2588\u2591 intro\r\n"), std::string::npos);
        EXPECT_NE(sent.find(rip ? "\xb0\xb1\xb2\xdb Press" : "\u2591\u2592\u2593\u2588 Press"),
                  std::string::npos);
    }
}

class RefusingOpener : public LineOpener {
public:
    RefusingOpener(const char* device, int cause, std::function<void()> meanwhile)
        : failure_{device, cause}, meanwhile_(std::move(meanwhile)) {}
    OpenedLine open(const LineSettings&) override {
        meanwhile_();
        return {nullptr, failure_};
    }

private:
    LineFailure failure_;
    std::function<void()> meanwhile_;
};

// What another node, or the sysop, does to the player file while the door
// tries the port, after the search.
enum class Meanwhile : std::uint8_t { Nothing, Appended, Changed, Replaced, MadeADirectory };

void change(const NodeDirectory& dir, Meanwhile what) {
    const std::string players = dir.read("SKYHOL.DAT");
    switch (what) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::Appended:
            dir.write("SKYHOL.DAT", players + playerFile({knownCaller("OTHER NODE")}));
            break;
        case Meanwhile::Changed:
            dir.write("SKYHOL.DAT", players.substr(0, players.size() - 1) + "X");
            break;
        case Meanwhile::Replaced:
            dir.write("SKYHOL.NEW", players);
            std::filesystem::rename(dir.path() + "/SKYHOL.NEW", dir.path() + "/SKYHOL.DAT");
            break;
        case Meanwhile::MadeADirectory:
            std::filesystem::remove(dir.path() + "/SKYHOL.DAT");
            std::filesystem::create_directory(dir.path() + "/SKYHOL.DAT");
            break;
    }
}

// A port the door cannot open is a caller without carrier: the visit ends
// as a loss of carrier before its first screen, his day unspent, and the
// system log names the port and the reason, since a forgotten dialout group
// looks like a hang-up anywhere else. A new caller's record, added by the
// search, is taken back while the file still ends with it as written;
// otherwise it stays, and the system log says so.
TEST(SerialKit, APortThatCannotBeOpenedIsALossOfCarrierBeforeAnythingIsSpent) {
    const std::string noDevice =
        "node 1: cannot open the caller's line COM1, /dev/ttyS0: No such file or directory";
    const std::string kept =
        "node 1: SKYHOL.DAT changed during the visit: record 2 of ANNE NEW, whose line "
        "never opened, is kept";
    struct Case {
        const char* name;
        int cause;
        bool newCaller;
        Meanwhile meanwhile;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"no device", ENOENT, false, Meanwhile::Nothing, {noDevice}},
        {"no right to it",
         EACCES,
         false,
         Meanwhile::Nothing,
         {"node 1: cannot open the caller's line COM1, /dev/ttyS0: Permission denied"}},
        {"no terminal",
         ENOTTY,
         false,
         Meanwhile::Nothing,
         {"node 1: cannot open the caller's line COM1, /dev/ttyS0: Inappropriate ioctl for device"}},
        {"a new caller", ENOENT, true, Meanwhile::Nothing, {noDevice}},
        {"a new caller, another record after his", ENOENT, true, Meanwhile::Appended, {noDevice, kept}},
        {"a new caller, his record changed", ENOENT, true, Meanwhile::Changed, {noDevice, kept}},
        {"a new caller, the file replaced", ENOENT, true, Meanwhile::Replaced, {noDevice, kept}},
        {"a new caller, the file gone",
         ENOENT,
         true,
         Meanwhile::MadeADirectory,
         {noDevice, "node 1: cannot take the new caller's record back from SKYHOL.DAT: Is a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDirectory dir;
        Visit visit;
        std::string changed;
        RefusingOpener opener("/dev/ttyS0", c.cause, [&] {
            change(dir, c.meanwhile);
            changed = dir.read("SKYHOL.DAT");
        });
        const std::string players = playerFile({knownCaller()});
        DropFile drop;
        if (c.newCaller) {
            drop.lines[6] = "ANNE";
            drop.lines[7] = "NEW";
        }
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write("SKYHOL.DAT", players);
        dir.write("INTRO1.ANS", "intro");
        EXPECT_EQ(frame::runDoor(releases::release057(), "1",
                                 {opener, visit.console, visit.clock, visit.random, visit.systemLog}),
                  0);
        const std::string log = dir.read("NODE1.LOG");
        EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1"), std::string::npos);
        EXPECT_EQ(log.find("exited"), std::string::npos);
        EXPECT_EQ(log.find("ERROR"), std::string::npos);
        EXPECT_EQ(dir.read("INFO.1"), drop.text());
        EXPECT_EQ(dir.read("SKYHOL.DAT"), c.meanwhile == Meanwhile::Nothing ? players : changed);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().substr(0, 4), "MAIL");
        }
        EXPECT_LT(visit.clock.elapsed(), 10'000);  // not two minutes of play on no line
        EXPECT_EQ(visit.systemLog.lines(), c.told);
    }
}

}  // namespace
}  // namespace sky::terminal
