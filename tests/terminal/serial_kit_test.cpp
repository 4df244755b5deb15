#include "terminal/serial_kit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/endings.hpp"
#include "doubles/test_terminal.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::ScriptedLine;
using testing::TestTerminal;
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
        TestTerminal t;
        t.line.carryTelnet(c.telnetLine);
        t.term.kit.openComm(t.opener, {.port = 1, .handshake = 3});
        t.line.arrive(1000, c.sent);
        t.clock.advance(1000);
        t.term.kit.sendText(screen);
        EXPECT_EQ(t.line.sent(), c.toCaller) << c.name;
        EXPECT_EQ(keysWaiting(t.term.kit), c.keys) << c.name;  // keys met on the way are kept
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
        TestTerminal t;
        std::string keys;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            t.line.arrive(t.clock.elapsed() + 1000, c.arrivals[i]);
            t.clock.advance(1000);
            if (i == 0 && c.discardFirst) {
                t.term.kit.flushInput();
            } else {
                keys += keysWaiting(t.term.kit);
            }
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

// However the line finds out that the caller is gone, the visit ends before
// the door's next wait, not a minute later at the next thing due.
TEST(SerialKit, AHangUpFoundByAReadOrAWriteEndsTheVisitBeforeTheNextWait) {
    for (const auto notice : {ScriptedLine::Notice::OnRead, ScriptedLine::Notice::OnWrite}) {
        TestTerminal t;
        t.line.hangUpAt(1500, notice);
        EXPECT_THROW(readInput(t.term, {.maxKeys = 1, .idleMinutes = 1}), CarrierLost);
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
            TestTerminal t;
            t.term.kit.setCharset(c.charset);
            t.line.arrive(0, c.arrived);
            t.clock.advance(10);
            t.term.kit.flushInput();  // the prompt before, which learns of telnet
            if (byByte) {
                for (const char byte : c.text) {
                    t.term.kit.sendServicedByte(byte);
                }
            } else {
                t.term.kit.sendText(c.text);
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
        TestTerminal t;
        t.term.kit.setCharset(LineCharset::Utf8);
        t.line.arrive(1000, c.sent);
        t.clock.advance(1000);
        EXPECT_EQ(keysWaiting(t.term.kit), c.keys) << c.name;
    }
}

// A sequence split between two packets is still one key; one begun before a
// prompt goes with the rest of what came before it.
TEST(SerialKit, AUtf8KeyMaySpanPacketsButNotAPrompt) {
    TestTerminal t;
    t.term.kit.setCharset(LineCharset::Utf8);
    t.line.arrive(1000, "\xe2\x96");
    t.line.arrive(1500, "\x88");
    t.clock.advance(1000);
    EXPECT_EQ(keysWaiting(t.term.kit), "");
    t.clock.advance(500);
    EXPECT_EQ(keysWaiting(t.term.kit), "\xdb");

    t.line.arrive(2000, "\xe2\x96");
    t.line.arrive(2500, "\x88x");
    t.clock.advance(500);
    EXPECT_EQ(keysWaiting(t.term.kit), "");
    t.term.kit.flushInput();
    t.clock.advance(500);
    EXPECT_EQ(keysWaiting(t.term.kit), "x");
}

// Keys of a burst count one at a time within a prompt, each echoed as the
// caller's terminal shows it.
TEST(SerialKit, AUtf8CallersAnswerIsReadKeyByKeyAndEchoedInUtf8) {
    TestTerminal t;
    t.term.kit.setCharset(LineCharset::Utf8);
    t.line.arrive(2000, "\u00e9\u2588a\r");
    readInput(t.term, {.maxKeys = 0, .idleMinutes = 1, .colour = 15, .echo = true});
    EXPECT_EQ(t.term.inputText,
              "\x82\xdb"
              "a");
    EXPECT_EQ(t.line.sent(), "\x1b[1;37;40m\u00e9\u2588a");
}

}  // namespace
}  // namespace sky::terminal
