// --help and --version alone are answered like any Linux program's, in a
// directory left exactly as it was; every other command line is the door's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"

namespace sky::testing {
namespace {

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
        EXPECT_EQ(version.output().substr(0, program.identity.size()), program.identity);

        DoorProcess help(program.path, {"--help"}, dir.path());
        ASSERT_EQ(help.wait(), 0);
        EXPECT_EQ(help.output().rfind("Usage: " + program.name + " NODE\n", 0), 0U) << help.output();
        EXPECT_NE(help.output().find("--version"), std::string::npos);
        EXPECT_TRUE(isEmpty(dir));
    }
}

TEST(ProgramInformation, AnyOtherCommandLineStartsTheDoor) {
    const std::vector<std::vector<std::string>> doorLines{
        {"--help", "1"}, {"-h"}, {"--HELP"}, {"1", "--version"}};
    for (const auto& arguments : doorLines) {
        SCOPED_TRACE(arguments.front() + " and " + std::to_string(arguments.size() - 1) + " more");
        NodeDirectory dir;
        DropFile drop;
        drop.lines[11] = "FOSSIL";
        // Words that are not a number are node 0.
        dir.write("INFO.0", drop.text());
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write("INTRO1.ANS", "HELLO\r\n");
        DoorProcess door(SKY_PROGRAM_57, arguments, dir.path());
        EXPECT_TRUE(door.waitFor("HELLO\r\n"));
        EXPECT_EQ(door.output().find("Usage"), std::string::npos);
    }
}

}  // namespace
}  // namespace sky::testing
