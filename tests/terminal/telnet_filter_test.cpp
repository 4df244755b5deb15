#include "terminal/telnet_filter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sky::terminal {
namespace {

using namespace std::string_literals;

std::string seen(TelnetFilter& filter, const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (const auto byte = filter.receive(static_cast<std::uint8_t>(c))) {
            out += static_cast<char>(*byte);
        }
    }
    return out;
}

TEST(TelnetFilter, WhatTheDoorSeesOfWhatTheCallerSends) {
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
        {"two-byte commands", "\xff\xf1x\xff\xf9y", "xy", true},
        {"IAC IAC is 0xFF", "a\xff\xffz", "a\xffz", true},
        {"subnegotiation", "a\xff\xfa\x18\x00xterm\xff\xf0z"s, "az", true},
        {"IAC IAC inside a subnegotiation", "\xff\xfa\x18\xff\xff\xff\xf0z", "z", true},
        {"an option byte that looks like CR", "\xff\xfb\rz", "z", true},
        {"CR, a command, then LF", "a\r\xff\xf1\nz", "a\rz", true},
    };
    for (const auto& c : cases) {
        TelnetFilter filter;
        EXPECT_EQ(seen(filter, c.sent), c.seen) << c.name;
        EXPECT_EQ(filter.telnetCaller(), c.telnet) << c.name;
    }
}

TEST(TelnetFilter, SequencesSplitBetweenReadsAreStillWhole) {
    TelnetFilter filter;
    EXPECT_EQ(seen(filter, "ab\r"), "ab\r");  // CR is not held back
    EXPECT_EQ(seen(filter, "\n"), "");
    EXPECT_EQ(seen(filter, "\xff"), "");
    EXPECT_EQ(seen(filter, "\xfa\x18"), "");
    EXPECT_EQ(seen(filter, "VT100\xff"), "");
    EXPECT_EQ(seen(filter, "\xf0q"), "q");
}

TEST(TelnetFilter, SendsDoubleFFOnlyToATelnetCaller) {
    TelnetFilter filter;
    const std::string screen = "\xdb\xff\xfb\x01\xdb";  // CP437 0xFF before bytes that read as WILL ECHO
    EXPECT_EQ(filter.forCaller(screen), screen);
    seen(filter, "\xff\xfd\x01");
    EXPECT_EQ(filter.forCaller(screen), "\xdb\xff\xff\xfb\x01\xdb");
    EXPECT_EQ(filter.forCaller("\xff\xff"), "\xff\xff\xff\xff");
}

}  // namespace
}  // namespace sky::terminal
