// --help and --version alone are answered like any Linux program's, in a
// directory left exactly as it was; every other command line is the door's.
// The sysop's tool answers them beside the doors, and every manual page
// renders without a warning.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

// `path` is what gets started, `name` is what its usage line must call it, and `identity` is how
// its answer to --version must begin.
struct Program {
    std::string path;
    std::string name;
    std::string identity;
};

const std::vector<Program> programs{
    {SKY_PROGRAM_57, "skyhol57", "SKYHOLLOW IGM DOOR v 0.57, last compiled 01-19-96\n"},
    {SKY_PROGRAM_54, "skyhol54", "SKYHOLLOW IGM DOOR v 0.54, last compiled 06-10-95\n"},
    {SKY_PROGRAM_53, "skyhol53", "SKYHOLLOW IGM DOOR v 0.53, last compiled 05-29-95\n"},
};

bool isEmpty(const NodeDirectory& dir) {
    return std::filesystem::is_empty(dir.path());
}

TEST(ProgramInformation, EachProgramNamesItsOwnReleaseAndTouchesNoFile) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        NodeDirectory dir;
        DoorProcess version(program.path, {"--version"}, dir.path());
        ASSERT_EQ(version.wait(), 0);
        // Only the beginning is compared, so a program may add further lines after its identity.
        EXPECT_EQ(version.output().substr(0, program.identity.size()), program.identity);

        DoorProcess help(program.path, {"--help"}, dir.path());
        ASSERT_EQ(help.wait(), 0);
        EXPECT_EQ(help.output().rfind("Usage: " + program.name + " NODE\n", 0), 0U) << help.output();
        EXPECT_NE(help.output().find("--version"), std::string::npos);
        // Checked after both runs in the same directory, so a file left by either one fails.
        EXPECT_TRUE(isEmpty(dir));
    }
}

TEST(ProgramInformation, TheSysopsToolAnswersLikeTheDoorsAndFailsOnAnythingElse) {
    NodeDirectory dir;
    DoorProcess version(SKY_ADMIN_PROGRAM, {"--version"}, dir.path());
    ASSERT_EQ(version.wait(), 0);
    EXPECT_EQ(version.output().rfind("skyhol-admin (SKY HOLLOW for Linux) ", 0), 0U) << version.output();
    DoorProcess help(SKY_ADMIN_PROGRAM, {"--help"}, dir.path());
    ASSERT_EQ(help.wait(), 0);
    EXPECT_EQ(help.output().rfind("Usage: skyhol-admin [-d DIR] COMMAND\n", 0), 0U) << help.output();
    // Misspelt on purpose. Where a door would take such a word as a command line to play with, the
    // tool has to refuse it with status 2.
    DoorProcess wrong(SKY_ADMIN_PROGRAM, {"--versoin"}, dir.path());
    EXPECT_EQ(wrong.wait(), 2);
    EXPECT_EQ(wrong.output().rfind("skyhol-admin: unknown command: --versoin", 0), 0U) << wrong.output();
    EXPECT_TRUE(isEmpty(dir));
}

// What groff says of a page: its warnings, with the rendered text dropped.
std::string manualWarnings(const std::string& groff, const std::string& page) {
    // popen reads standard output only, so 2>&1 is what brings the warnings into the pipe; -z
    // keeps the page itself out of it.
    const std::string command = "'" + groff + "' -man -ww -z -Tutf8 '" + page + "' 2>&1";
    // unique_ptr does not call its deleter on a null pointer, so a popen that failed is not handed
    // to pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string said;
    std::array<char, 512> buffer{};
    // A line longer than 511 characters arrives in pieces, which the appending joins again.
    while (pipe && std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) {
        said += buffer.data();
    }
    // The caller takes an empty text for a page without warnings, so a failed start has to return
    // words.
    return pipe ? said : "groff did not start";
}

TEST(ProgramInformation, EveryManualPageRendersCleanAndTheToolsTellsEveryCommand) {
    const Tools tools = findTools({"groff"});
    SKY_NEEDS(tools.missing);
    for (const char* page :
         {"skyhol57.6", "skyhol54.6", "skyhol53.6", "skyhol-node.6", "skyhol-admin.8", "skyhol-web.6"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(manualWarnings(tools["groff"], std::string(SKY_MANUAL_DIR) + "/" + page), "");
    }
    std::ifstream file(std::string(SKY_MANUAL_DIR) + "/skyhol-admin.8");
    const std::string admin((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* command :
         {"players", "\\-\\-json", "show", "reset", "remove", "purge", "\\-\\-older\\-than", "check",
          "screen", "\\-\\-help", "\\-\\-version", "SKYHOL.DAT.bak", "SKYHOL.LCK"}) {
        EXPECT_NE(admin.find(command), std::string::npos) << command;
    }
}

TEST(ProgramInformation, AnyOtherCommandLineStartsTheDoor) {
    // Each line misses the exact form in one way: a word too many, a short option, capitals, and
    // --version after a node number.
    const std::vector<std::vector<std::string>> doorLines{
        {"--help", "1"}, {"-h"}, {"--HELP"}, {"1", "--version"}};
    for (const auto& arguments : doorLines) {
        SCOPED_TRACE(arguments.front() + " and " + std::to_string(arguments.size() - 1) + " more");
        NodeDirectory dir;
        DropFile drop;
        drop.lines[11] = "FOSSIL";
        // Words that are not a number are node 0.
        dir.write("INFO.0", drop.text());
        // The last command line plays on node 1, the others on node 0; both drop files are written
        // so that one setup serves them all.
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        // Text of the test's own choosing, so seeing it proves that the door has started and shown
        // its opening screen.
        dir.write("INTRO1.ANS", "HELLO\r\n");
        DoorProcess door(SKY_PROGRAM_57, arguments, dir.path());
        EXPECT_TRUE(door.waitFor("HELLO\r\n"));
        EXPECT_EQ(door.output().find("Usage"), std::string::npos);
    }
}

}  // namespace
}  // namespace sky::testing
