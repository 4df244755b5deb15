/*
 * Checks how the door picks the screen for the sysop's console without drawing on the caller's.
 * readLineAhead takes the node from the command tail and learns the kind of line from that node's
 * drop file. consoleSettingFrom turns the sysop's text into a mode. chooseConsole weighs both
 * against the terminals that are present, and falls back to Headless when none is surely the
 * sysop's.
 */
#include "platform/console_choice.hpp"

#include <gtest/gtest.h>

#include "doubles/visit.hpp"

namespace sky::platform {
namespace {

using Mode = ConsoleSetting::Mode;

// On a local line stdio belongs to the sysop. On a FOSSIL line it is the caller's, so /dev/tty
// serves only if it is a different terminal. On a serial line stdio will do unless it is the port
// itself. A named terminal must exist and must not be the caller's.
TEST(ConsoleChoice, TheSysopsTerminalIsNeverOneThatMayBeTheCallers) {
    // The table gives two places the same number to say that they are one terminal.
    constexpr std::uint64_t caller = 0x8801;
    constexpr std::uint64_t sysop = 0x0401;
    constexpr std::uint64_t port = 0x0440;  // /dev/ttyS0
    const ConsoleSetting automatic;
    const ConsoleSetting none{Mode::None, {}};
    const ConsoleSetting named{Mode::Named, "/dev/tty5"};
    // No kind at all, as when the drop file could not be read. Stdio must then be taken for the
    // caller's, so sysop numbers on stdin and stdout with no /dev/tty still give Headless.
    const std::optional<LineKind> unread;
    const struct {
        const char* name;
        std::optional<LineKind> kind;
        ConsoleSetting setting;
        // In order: stdin, stdout, /dev/tty, the named terminal and the serial port. Empty braces
        // mean that there is no terminal in that place. Stdout counts even when stdin is empty: if
        // it is the same as /dev/tty on a FOSSIL line, the result is Headless.
        TerminalFacts facts;
        // A named terminal that cannot be used gives Headless and not the automatic choice, even
        // on a local line with a good stdio.
        ConsoleSource expected;
    } cases[] = {
        {"local at a terminal",
         LineKind::Local,
         automatic,
         {sysop, sysop, sysop, {}, {}},
         ConsoleSource::Stdio},
        {"local, output only", LineKind::Local, automatic, {{}, sysop, {}, {}, {}}, ConsoleSource::Stdio},
        {"local, no terminal", LineKind::Local, automatic, {{}, {}, sysop, {}, {}}, ConsoleSource::Headless},
        {"fossil, node terminal apart",
         LineKind::Stdio,
         automatic,
         {caller, caller, sysop, {}, {}},
         ConsoleSource::DevTty},
        {"fossil, socket caller", LineKind::Stdio, automatic, {{}, {}, sysop, {}, {}}, ConsoleSource::DevTty},
        {"fossil, tty is the caller",
         LineKind::Stdio,
         automatic,
         {caller, caller, caller, {}, {}},
         ConsoleSource::Headless},
        {"fossil, tty is caller output",
         LineKind::Stdio,
         automatic,
         {{}, caller, caller, {}, {}},
         ConsoleSource::Headless},
        {"fossil, no tty", LineKind::Stdio, automatic, {caller, caller, {}, {}, {}}, ConsoleSource::Headless},
        {"unread, pty caller", unread, automatic, {caller, caller, caller, {}, {}}, ConsoleSource::Headless},
        {"unread, node terminal apart",
         unread,
         automatic,
         {caller, caller, sysop, {}, {}},
         ConsoleSource::DevTty},
        {"unread, stdio may be the caller",
         unread,
         automatic,
         {sysop, sysop, {}, {}, {}},
         ConsoleSource::Headless},
        {"serial at a terminal",
         LineKind::Serial,
         automatic,
         {sysop, sysop, sysop, {}, port},
         ConsoleSource::Stdio},
        {"serial, stdio is the port",
         LineKind::Serial,
         automatic,
         {port, port, port, {}, port},
         ConsoleSource::Headless},
        {"serial, stdio redirected",
         LineKind::Serial,
         automatic,
         {{}, {}, sysop, {}, port},
         ConsoleSource::DevTty},
        {"serial, nothing", LineKind::Serial, automatic, {{}, {}, {}, {}, {}}, ConsoleSource::Headless},
        {"none at a local terminal",
         LineKind::Local,
         none,
         {sysop, sysop, sysop, {}, {}},
         ConsoleSource::Headless},
        {"named beside a fossil caller",
         LineKind::Stdio,
         named,
         {caller, caller, caller, sysop, {}},
         ConsoleSource::Named},
        {"named is the fossil caller",
         LineKind::Stdio,
         named,
         {caller, caller, caller, caller, {}},
         ConsoleSource::Headless},
        {"named is no terminal",
         LineKind::Local,
         named,
         {sysop, sysop, sysop, {}, {}},
         ConsoleSource::Headless},
        {"named, unread, is stdout", unread, named, {{}, caller, {}, caller, {}}, ConsoleSource::Headless},
        {"named is the serial port",
         LineKind::Serial,
         named,
         {{}, {}, {}, port, port},
         ConsoleSource::Headless},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseConsole(c.kind, c.setting, c.facts), c.expected) << c.name;
    }
}

// An unset variable and an empty one both mean the automatic choice, and the word none turns the
// console off. A path is kept as it was written.
TEST(ConsoleChoice, SettingReadsNoneOrAPath) {
    EXPECT_EQ(consoleSettingFrom(nullptr).mode, Mode::Automatic);
    EXPECT_EQ(consoleSettingFrom("").mode, Mode::Automatic);
    EXPECT_EQ(consoleSettingFrom("none").mode, Mode::None);
    const ConsoleSetting named = consoleSettingFrom("/dev/tty3");
    EXPECT_EQ(named.mode, Mode::Named);
    EXPECT_EQ(named.path, "/dev/tty3");
}

// The kind comes from two lines of the drop file. Port 0 is a local line whatever the FOSSIL line
// says; any other port is Stdio with FOSSIL and Serial without it.
TEST(ConsoleChoice, DropFileReadAheadAsTheDoorReadsIt) {
    const testing::NodeDirectory dir;
    const auto drop = [](const char* port, const char* fossil) {
        testing::DropFile file;
        file.lines[8] = port;
        file.lines[11] = fossil;
        return file.text();
    };
    // The blanks around both values must be ignored: this file has to give Stdio and port 2.
    dir.write("INFO.3", drop(" 2", " FOSSIL "));
    dir.write("info.4", drop("2", "fossil"));  // names are case-blind, the FOSSIL line is not
    dir.write("INFO.5", drop("0", "FOSSIL"));
    // Node 0's file is there for the tail abc, which is not a number and is read as node 0.
    dir.write("INFO.0", drop("1", ""));
    // Three lines end before the port's line is reached, so the answer is no kind at all and not a
    // guess.
    dir.write("INFO.6", "7\r\n3\r\nNO RIP\r\n");  // short
    // A tail that is empty or all blanks gives nothing, although INFO.0 exists, so it is not taken
    // for node 0. Node 9 gives nothing because it has no file.
    const struct {
        const char* tail;
        std::optional<LineKind> kind;
    } cases[] = {
        {" 3 ", LineKind::Stdio}, {"4", LineKind::Serial}, {"5", LineKind::Local}, {"abc", LineKind::Serial},
        {"6", std::nullopt},      {"9", std::nullopt},     {"", std::nullopt},     {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<LineAhead> ahead = readLineAhead(c.tail);
        // A failed read is turned into nullopt, so one comparison covers both the kinds and the
        // failures.
        EXPECT_EQ(ahead ? std::optional(ahead->kind) : std::nullopt, c.kind) << "'" << c.tail << "'";
    }
    EXPECT_EQ(readLineAhead("3")->port, 2);
}

}  // namespace
}  // namespace sky::platform
