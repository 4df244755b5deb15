// The two ways Linux BBS software hands a door its caller on standard input
// and output: a pseudo-terminal that is also the door's controlling terminal
// (here made by socat), and plain pipes (door_process_test).
#include <gtest/gtest.h>

#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

TEST(PseudoTerminalCaller, PlaysToTheFarewellAndSeesNothingOfTheSysopsView) {
    const Tools tools = findTools({"socat"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    makeNode(dir.path(), {{8, "1"}, {11, "FOSSIL"}});
    // socat's own standard input and output are the test's pipes; the door
    // gets a new pseudo-terminal, left as socat opens it (cooked, echoing)
    // for the door to set up itself.
    DoorProcess door(tools["socat"],
                     {"STDIO", std::string("EXEC:") + SKY_DOOR_PROGRAM + " 1,pty,setsid,ctty"}, dir.path(),
                     {.environment = {"SKYHOL_CONSOLE="}});
    // This release's MORE waits for ENTER.
    ASSERT_TRUE(door.waitFor(" MORE ")) << door.output();
    door.type("\r");
    ASSERT_TRUE(door.waitFor("(I,J,R) ")) << door.output();
    door.type("R");
    ASSERT_TRUE(door.waitFor("Y'ALL COME BACK SOON NOW!......\r\n")) << door.output();
    EXPECT_EQ(door.wait(), 0);
    // Keys are not echoed by the terminal, and no byte of the local view
    // goes to the caller's terminal, though it is the door's controlling one.
    for (const char* notForTheCaller : {"TimeLeft:", "Last Compiled", "(I,J,R) \r\nR"}) {
        EXPECT_EQ(door.output().find(notForTheCaller), std::string::npos) << notForTheCaller;
    }
    EXPECT_NE(readFile(dir.path() + "/NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
    // Nothing won, and this release's ten experience points for every mail.
    const MailCommands delivered{{'E', 10}};
    EXPECT_EQ(mailCommands(readFile(dir.path() + "/MAIL1.DAT")), delivered);
}

}  // namespace
}  // namespace sky::testing
