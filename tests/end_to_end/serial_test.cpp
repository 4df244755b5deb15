// The caller on COM1: a private mount namespace puts one end of a pseudo-
// terminal pair where the door opens its first serial port, and the test is
// the modem at the other end, hanging up in the middle of the visit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"
#include "end_to_end/private_mounts.hpp"

namespace sky::testing {
namespace {

// Run inside the private mount namespace: $0 mount, $1 the pseudo-terminal's
// slave, $2 the door, $3 a scratch directory. A machine without a first
// serial port gets a /dev of the namespace's own that has one, so nothing
// outside the namespace changes.
constexpr const char* comOneInPlace = R"(set -e
if [ ! -e /dev/ttyS0 ]; then
    host="$3/host-dev"
    mkdir "$host"
    "$0" --rbind /dev "$host"
    "$0" -t tmpfs -o mode=755 none /dev
    for node in null zero full random urandom tty ptmx; do
        [ -e "$host/$node" ] || continue
        touch "/dev/$node"
        "$0" --bind "$host/$node" "/dev/$node"
    done
    mkdir /dev/pts
    "$0" --rbind "$host/pts" /dev/pts
    touch /dev/ttyS0
fi
"$0" --bind "$1" /dev/ttyS0
exec "$2" 1)";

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
    // controlling terminal: nothing there for a local view.
    std::vector<std::string> words = unshareOptions();
    words.insert(words.end(),
                 {tools["sh"], "-c", comOneInPlace, tools["mount"], slave, SKY_DOOR_PROGRAM, dir.path()});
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

}  // namespace
}  // namespace sky::testing
