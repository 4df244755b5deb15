#include "frame/error_trap.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/endings.hpp"
#include "doubles/node.hpp"
#include "session/session.hpp"

namespace sky::frame {
namespace {

using testing::crLfLines;
using testing::hyphens;
using testing::Node;

const std::string esc = "\x1b";

TEST(ErrorTrap, FileNotFoundIsShownToBothAndLoggedAsItsBlock) {
    Node node;
    Session& s = node.session();
    onProgramError(s, 53);
    EXPECT_EQ(node.dir.read("NODE1.LOG"),
              crLfLines({"", "SKYHOLLOW IGM DOOR ERROR 53  at line 0 on 01-19-1996 at 10:00:00",
                         "ERROR -----> File NOT found", hyphens(65)}));
    EXPECT_EQ(node.visit.line.sent(),
              esc + "[1;35;40mPlease notify SYSOP: Pgm failure in SKYHOLLOW IGM DOOR\r\n" + esc +
                  "[1;35;40mError  53 in line  0\r\n" + esc + "[1;37;40mFile NOT found\r\n" + esc +
                  "[1;37;40m\r\n" + esc + "[1;32;40m\xAE Returning to LORD -- Please Wait \xAF\r\n" + esc +
                  "[1;37;40m\r\n");
    EXPECT_GE(node.visit.clock.elapsed(), 1000);
}

TEST(ErrorTrap, ReadPastTheEndHasAnEmptyDescription) {
    Node node;
    Session& s = node.session();
    onProgramError(s, 62);
    EXPECT_EQ(node.dir.read("NODE1.LOG"),
              crLfLines({"", "SKYHOLLOW IGM DOOR ERROR 62  at line 0 on 01-19-1996 at 10:00:00",
                         "ERROR -----> ", hyphens(65)}));
    EXPECT_NE(node.visit.line.sent().find("Error  62 in line  0\r\n" + esc + "[1;37;40m\r\n" + esc +
                                          "[1;37;40m\r\n" + esc + "[1;32;40m\xAE Returning"),
              std::string::npos);
}

TEST(ErrorTrap, DescriptionsOfTheNamedCodes) {
    EXPECT_EQ(errorDescription(53), "File NOT found");
    EXPECT_EQ(errorDescription(57), "Com Port I/O Error");
    EXPECT_EQ(errorDescription(62), "");
    EXPECT_EQ(errorDescription(64), "Bad File Name Specified");
    EXPECT_EQ(errorDescription(70), "Permission Denied");
    EXPECT_EQ(errorDescription(75), "");
}

TEST(ErrorTrap, AMissingScreenDirectoryIsPathNotFoundWithoutADescription) {
    Node node;
    testing::Configuration def;
    // Index 8 is the ninth line of the configuration. Nothing creates this directory, so the
    // opening screen cannot be looked up in it.
    def.lines[8] = "noscreens/";
    node.writeStandardFiles(def);
    EXPECT_EQ(node.run(), 0);
    EXPECT_TRUE(
        node.console.showedInOrder({"Please notify SYSOP: Pgm failure in SKYHOLLOW IGM DOOR",
                                    "Error  76 in line  0", "\xAE Returning to LORD -- Please Wait \xAF"}));
    const std::string log = node.dir.read("NODE1.LOG");
    EXPECT_TRUE(log.ends_with(
        "SKYHOLLOW IGM DOOR ERROR 76  at line 0 on 01-19-1996 at 10:00:01\r\nERROR -----> \r\n" +
        hyphens(65) + "\r\n"))
        << log;
    // A missing screen file is noted in SKYHOL.ERR and the visit goes on; a missing directory ends
    // the visit through the trap instead, so that file is not made.
    EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
}

TEST(ErrorTrap, ANodeLogThatCannotBeWrittenEndsAtOnce) {
    Node node;
    Session& s = node.session();
    s.setUp[door_files::SetUpLine::GameDirectory] = "nowhere/";
    EXPECT_THROW(onProgramError(s, 53), ProgramEnded);
}

}  // namespace
}  // namespace sky::frame
