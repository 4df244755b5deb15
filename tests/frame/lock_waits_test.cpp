// A visit kept waiting for the player file's lock on the virtual clock: the
// sysop and the system log hear of it once it lasts, and the node's shutdown
// still ends it, as a loss of carrier with nothing saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doubles/node.hpp"

namespace sky::frame {
namespace {

using testing::Node;

TEST(LockWaits, AWaitOfSecondsIsToldOnceAndAShutdownStillEndsIt) {
    Node node;
    node.writeStandardFiles();
    const std::string players = node.dir.read("SKYHOL.DAT");
    // Another open of the file: its lock holds off the door's like another node's.
    const int other = ::open("SKYHOL.DAT", O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
    node.visit.console.closeAt(12'000);
    EXPECT_EQ(node.run(), 0);
    ::close(other);

    const std::string told = "WAITING 5 SECONDS FOR THE LOCK ON SKYHOL.DAT...";
    EXPECT_EQ(std::count_if(node.console.rows().begin(), node.console.rows().end(),
                            [&told](const auto& row) { return row.text.find(told) != std::string::npos; }),
              1);
    EXPECT_EQ(
        node.visit.systemLog.lines(),
        std::vector<std::string>{"node 1: waiting 5 s for the lock on SKYHOL.DAT, held by another process"});
    EXPECT_NE(node.dir.read("NODE1.LOG").find("LOSS OF CARRIER...NODE:1"), std::string::npos);
    EXPECT_EQ(node.dir.read("SKYHOL.DAT"), players);
    EXPECT_GE(node.visit.clock.elapsed(), 12'000);
}

}  // namespace
}  // namespace sky::frame
