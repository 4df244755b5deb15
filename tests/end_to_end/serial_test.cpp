// The caller on COM1: a private mount namespace puts one end of a pseudo-
// terminal pair where the door opens its first serial port, and the test is
// the modem at the other end, hanging up in the middle of the visit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "doubles/child_process.hpp"
#include "doubles/node.hpp"
#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"
#include "end_to_end/own_dev.hpp"
#include "end_to_end/private_mounts.hpp"

namespace sky::testing {
namespace {

TEST(SerialCaller, HangingUpOnComOneIsLossOfCarrier) {
    const Tools tools = findTools({"unshare", "mount", "sh"});
    SKY_NEEDS(tools.missing);
    SKY_NEEDS_PRIVATE_MOUNTS();
    NodeDirectory dir;
    makeNode(dir.path(), {{8, "1"}, {11, ""}});
    const std::string before = readFile(dir.path() + "/INFO.1");

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[128] = {};
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    ASSERT_EQ(::ptsname_r(master, slave, sizeof slave), 0);
    Stream modem(master);

    // The door's standard input and output are pipes and it has no
    // controlling terminal: nothing there for a local view. COM1 is the
    // pseudo-terminal, in a /dev of the test's own.
    SystemLogSocket systemLog(dir.path() + "/log.sock");
    ASSERT_TRUE(systemLog.bound());
    std::vector<std::string> words = unshareOptions();
    words.insert(words.end(), {tools["sh"], "-c", ownDevScript, tools["mount"], slave,
                               dir.path() + "/log.sock", dir.path(), SKY_DOOR_PROGRAM, "1"});
    DoorProcess door(tools["unshare"], words, dir.path());
    // This release's MORE waits for ENTER.
    ASSERT_TRUE(modem.waitFor(" MORE ")) << door.output() << modem.output();
    modem.type("\r");
    ASSERT_TRUE(modem.waitFor("(I,J,R) ")) << modem.output();
    modem.type("I");
    ASSERT_TRUE(modem.waitFor("(A,Q,L) ")) << modem.output();
    modem.close();

    EXPECT_EQ(door.wait(), 0);
    EXPECT_EQ(door.output(), "");
    const std::string log = readFile(dir.path() + "/NODE1.LOG");
    EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1 -> User : SYSOP DEMO / "), std::string::npos) << log;
    EXPECT_EQ(log.find("exited"), std::string::npos) << log;
    EXPECT_EQ(readFile(dir.path() + "/INFO.1"), before);
    EXPECT_FALSE(dir.exists("MAIL1.DAT"));
}

// A COM1 that is missing or forbidden is a caller without carrier: the
// visit ends as a loss of carrier before the first screen, nothing saved,
// and the system log says which port and why.
TEST(SerialCaller, APortThatCannotBeOpenedIsALossOfCarrierToldToTheSystemLog) {
    const Tools tools = findTools({"unshare", "mount", "sh", "setpriv"});
    SKY_NEEDS(tools.missing);
    SKY_NEEDS_PRIVATE_MOUNTS();
    const struct {
        const char* name;
        bool forbidden;
        const char* told;
    } cases[] = {
        {"missing", false,
         "node 1: cannot open the caller's line COM1, /dev/ttyS0: No such file or directory"},
        {"no rights", true, "node 1: cannot open the caller's line COM1, /dev/ttyS0: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.forbidden && ::geteuid() != 0) {
            // In a user namespace of its own the test is root there, and may
            // open whatever it made; only a root test can be someone else.
            GTEST_SKIP() << "a port without rights needs the test to run as root, to open it as another user";
        }
        NodeDirectory dir;
        makeNode(dir.path(), {{8, "1"}, {11, ""}});
        const std::string players = playerFile({knownCaller("SYSOP DEMO")});
        dir.write("SKYHOL.DAT", players);
        const std::string before = dir.read("INFO.1");
        SystemLogSocket systemLog(dir.path() + "/log.sock");
        ASSERT_TRUE(systemLog.bound());

        std::vector<std::string> words = unshareOptions();
        std::string device;
        std::optional<Stream> modem;
        words.insert(words.end(), {tools["sh"], "-c", ownDevScript, tools["mount"]});
        if (c.forbidden) {
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            char slave[128] = {};
            ASSERT_GE(master, 0);
            modem.emplace(master);
            ASSERT_EQ(::grantpt(master), 0);
            ASSERT_EQ(::unlockpt(master), 0);
            ASSERT_EQ(::ptsname_r(master, slave, sizeof slave), 0);
            ASSERT_EQ(::chmod(slave, 0), 0);
            device = slave;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                handToOrdinaryUser(entry.path().string());
            }
            handToOrdinaryUser(dir.path());
        }
        words.insert(words.end(), {device, dir.path() + "/log.sock", dir.path()});
        if (c.forbidden) {
            const std::string id = std::to_string(unprivilegedId);
            words.insert(words.end(),
                         {tools["setpriv"], "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
        }
        words.insert(words.end(), {SKY_DOOR_PROGRAM, "1"});
        DoorProcess door(tools["unshare"], words, dir.path());

        EXPECT_EQ(door.wait(), 0);
        EXPECT_EQ(door.output(), "");
        const std::string log = dir.read("NODE1.LOG");
        EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1 -> User : SYSOP DEMO / "), std::string::npos) << log;
        EXPECT_EQ(log.find("exited"), std::string::npos) << log;
        EXPECT_EQ(dir.read("INFO.1"), before);
        EXPECT_EQ(dir.read("SKYHOL.DAT"), players);
        EXPECT_FALSE(dir.exists("MAIL1.DAT"));
        EXPECT_NE(systemLog.received().find(c.told), std::string::npos) << systemLog.received();
    }
}

}  // namespace
}  // namespace sky::testing
