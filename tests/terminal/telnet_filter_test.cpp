#include "terminal/telnet_filter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sky::terminal {
namespace {

using namespace std::string_literals;

// What the door sees of `bytes` taken in one read, after which the line has
// nothing more.
std::string seen(TelnetFilter& filter, const std::string& bytes) {
    Keys keys;
    for (const char c : bytes) {
        filter.receive(static_cast<std::uint8_t>(c), keys);
    }
    // With nothing more to read, a sequence still open is given back as keys if the caller has not
    // negotiated; for a telnet caller it is held for the next read. The filter keeps its state
    // between calls, so a test can split one sequence over several.
    filter.endOfInput(keys);
    return {keys.begin(), keys.end()};
}

TEST(TelnetFilter, WhatTheDoorSeesOfWhatTheCallerSends) {
    // Strings holding a NUL need the s suffix, or they would end at it. Some literals are split
    // because a hex escape would take a following letter such as a or b as another digit.
    const struct {
        const char* name;
        std::string sent;
        std::string seen;
        bool telnet;
    } cases[] = {
        {"plain keys pass", "aZ\x1b\b\x7f\xfe", "aZ\x1b\b\x7f\xfe", false},
        {"CR alone", "a\rb", "a\rb", false},
        {"CR LF is one CR", "a\r\nb", "a\rb", false},
        {"CR NUL is one CR", "a\r\0b"s, "a\rb", false},
        {"two ENTERs stay two", "\r\n\r\n\r\0\r"s, "\r\r\r\r", false},
        {"LF or NUL not after CR pass", "\n\0a\n"s, "\n\0a\n"s, false},
        {"IAC WILL option", "a\xff\xfb\x01z", "az", true},
        {"IAC DO and DONT and WONT", "\xff\xfd\x03\xff\xfe\x22\xff\xfc\x18k", "k", true},
        {"subnegotiation", "a\xff\xfa\x18\x00xterm\xff\xf0z"s, "az", true},
        {"IAC IAC inside a subnegotiation", "\xff\xfa\x18\xff\xff\xff\xf0z", "z", true},
        {"an option byte that looks like CR", "\xff\xfb\rz", "z", true},
        {"a telnet caller's two-byte commands", "\xff\xfd\x01x\xff\xf1y\xff\xf9z", "xyz", true},
        {"a telnet caller's IAC IAC is 0xFF",
         "\xff\xfd\x01"
         "a\xff\xffz",
         "a\xffz", true},
        {"CR, a command, then LF",
         "\xff\xfd\x01"
         "a\r\xff\xf1\nz",
         "a\rz", true},
        // 0xFF from a caller who has sent no negotiation is a key.
        {"a lone 0xFF", "a\xffz", "a\xffz", false},
        {"0xFF the last byte", "ab\xff", "ab\xff", false},
        {"0xFF then ENTER", "\xff\r\n", "\xff\r", false},
        {"0xFF twice", "\xff\xff", "\xff\xff", false},
        {"a command that is no negotiation", "\xff\xf1x", "\xff\xf1x", false},
        {"a negotiation cut short", "a\xff\xfb", "a\xff\xfb", false},
        {"a subnegotiation never ended", "\xff\xfa\x18xy", "\xff\xfa\x18xy", false},
        {"the key 0xFF, then a negotiation",
         "\xff"
         "a\xff\xfd\x01"
         "b",
         "\xff"
         "ab",
         true},
    };
    for (const auto& c : cases) {
        // A new filter for each case, since a caller once known as telnet would stay so in the
        // next.
        TelnetFilter filter(true);
        EXPECT_EQ(seen(filter, c.sent), c.seen) << c.name;
        EXPECT_EQ(filter.telnetCaller(), c.telnet) << c.name;
    }
}

TEST(TelnetFilter, ALineThatCannotCarryTelnetPassesEveryByte) {
    TelnetFilter filter(false);
    const std::string sent = "\xff\xfd\x01\xff\xfa\x18x\xff\xf0\xff\xff";
    EXPECT_EQ(seen(filter, sent), sent);
    EXPECT_FALSE(filter.telnetCaller());
    EXPECT_EQ(filter.forCaller("\xdb\xff"), "\xdb\xff");
}

TEST(TelnetFilter, ATelnetCallersSequencesSplitBetweenReadsAreStillWhole) {
    TelnetFilter filter(true);
    EXPECT_EQ(seen(filter, "\xff\xfd\x01"), "");
    EXPECT_EQ(seen(filter, "ab\r"), "ab\r");  // CR is not held back
    EXPECT_EQ(seen(filter, "\n"), "\n");      // nor waited for: a later LF is a key
    EXPECT_EQ(seen(filter, "\xff"), "");
    EXPECT_EQ(seen(filter, "\xfa\x18"), "");
    EXPECT_EQ(seen(filter, "VT100\xff"), "");
    EXPECT_EQ(seen(filter, "\xf0q"), "q");
}

TEST(TelnetFilter, SendsDoubleFFOnlyToATelnetCaller) {
    TelnetFilter filter(true);
    const std::string screen = "\xdb\xff\xfb\x01\xdb";  // CP437 0xFF before bytes that read as WILL ECHO
    EXPECT_EQ(filter.forCaller(screen), screen);
    // Called for its effect on the filter: a two-byte command does not make a telnet caller, so
    // the output stays as it is.
    seen(filter, "\xff\xf1");  // no negotiation: keys
    EXPECT_EQ(filter.forCaller(screen), screen);
    seen(filter, "\xff\xfd\x01");
    EXPECT_EQ(filter.forCaller(screen), "\xdb\xff\xff\xfb\x01\xdb");
    EXPECT_EQ(filter.forCaller("\xff\xff"), "\xff\xff\xff\xff");
}

}  // namespace
}  // namespace sky::terminal
