/*
 * Checks how the door's arguments and one environment variable become a command tail and a line
 * charset. doorCommandLine joins the words after the program's name with single blanks and takes
 * the charset options out of them. An option decides before the variable, and without either the
 * line is CP437. A variable that names no charset sets a flag, from which unknownCharsetLine makes
 * the message for the sysop.
 */
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace sky::platform {
namespace {

using terminal::LineCharset;

// The tail LORD's words make, and the line's charset from the options after
// the node number or else the environment.
TEST(DoorCommandLine, TheTailIsLordsWordsAndTheOptionWinsOverTheEnvironment) {
    // When both options are given the last one wins, so 3 --utf8 --cp437 leaves the tail 3 and
    // CP437. Options are matched by exact case, but the variable is not: --UTF8 stays in the tail,
    // while CP437 and cp437 are both accepted.
    const struct {
        std::vector<const char*> argv;
        const char* variable;  // SKYHOL_CHARSET, null when unset
        const char* tail;
        LineCharset charset;
    } cases[] = {
        {{"skyhol"}, nullptr, "", LineCharset::Cp437},
        {{"skyhol", "3"}, nullptr, "3", LineCharset::Cp437},
        {{"skyhol", "3", "/debug"}, nullptr, "3 /debug", LineCharset::Cp437},
        {{"skyhol", "two words", "x"}, nullptr, "two words x", LineCharset::Cp437},
        {{"skyhol", "3", "--utf8"}, nullptr, "3", LineCharset::Utf8},
        {{"skyhol", "3", "--utf8", "/debug"}, nullptr, "3 /debug", LineCharset::Utf8},
        {{"skyhol", "3", "--utf8", "--cp437"}, nullptr, "3", LineCharset::Cp437},
        {{"skyhol", "3"}, "utf8", "3", LineCharset::Utf8},
        {{"skyhol", "3"}, "UTF-8", "3", LineCharset::Utf8},
        {{"skyhol", "3", "--cp437"}, "utf8", "3", LineCharset::Cp437},
        {{"skyhol", "3", "--utf8"}, "cp437", "3", LineCharset::Utf8},
        {{"skyhol", "3"}, "CP437", "3", LineCharset::Cp437},
        {{"skyhol", "3"}, "latin1", "3", LineCharset::Cp437},
        {{"skyhol", "3"}, "", "3", LineCharset::Cp437},
        // The first word is the node number's place, whatever it holds; an
        // option no one knows is LORD's to give.
        {{"skyhol", "--utf8", "3"}, nullptr, "--utf8 3", LineCharset::Cp437},
        {{"skyhol", "3", "--UTF8"}, nullptr, "3 --UTF8", LineCharset::Cp437},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = c.argv;
        // The array ends in a null pointer as main's does. The count is taken from c.argv and so
        // leaves that null out.
        argv.push_back(nullptr);
        const DoorCommandLine command =
            doorCommandLine(static_cast<int>(c.argv.size()), argv.data(), c.variable);
        EXPECT_EQ(command.tail, c.tail) << c.tail;
        EXPECT_EQ(command.charset, c.charset) << c.tail << " " << (c.variable ? c.variable : "unset");
    }
}

TEST(DoorCommandLine, AnUnknownCharsetVariableIsToldInPlainAscii) {
    const std::array<const char*, 3> argv = {"skyhol", "3", nullptr};
    // The variable's text is repeated in the message, so its escape byte must not reach the
    // terminal as it is. It is written as ^[ and the value's own [2J follows, which gives
    // utf^[[2J.
    const DoorCommandLine misspelt = doorCommandLine(2, argv.data(), "utf\x1b[2J");
    EXPECT_TRUE(misspelt.unknownVariable);
    EXPECT_EQ(unknownCharsetLine(misspelt),
              "node 3: SKYHOL_CHARSET=utf^[[2J names no charset (utf8 or cp437); the line stays CP437");
    // Unset, empty and known values raise no flag. The cast is needed because a braced list must
    // have a single type, and a bare nullptr is not a const char*.
    for (const char* quiet : {static_cast<const char*>(nullptr), "", "utf8", "cp437"}) {
        EXPECT_FALSE(doorCommandLine(2, argv.data(), quiet).unknownVariable) << (quiet ? quiet : "unset");
    }
    // The option has already settled the charset, so a bad variable is not worth a message.
    const std::array<const char*, 4> withOption = {"skyhol", "3", "--utf8", nullptr};
    EXPECT_FALSE(doorCommandLine(3, withOption.data(), "latin1").unknownVariable);
}

}  // namespace
}  // namespace sky::platform
