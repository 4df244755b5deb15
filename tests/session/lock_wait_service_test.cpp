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

namespace sky::session {
namespace {

using testing::Node;

// Another open of the file: its lock holds off the door's like another node's.
class OtherNodesLock {
public:
    explicit OtherNodesLock(const char* name) : fd_(::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
    }
    ~OtherNodesLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OtherNodesLock(const OtherNodesLock&) = delete;
    OtherNodesLock& operator=(const OtherNodesLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

TEST(LockWaits, AWaitOfSecondsIsToldOnceAndAShutdownStillEndsIt) {
    Node node;
    node.writeStandardFiles();
    const std::string players = node.dir.read("SKYHOL.DAT");
    {
        const OtherNodesLock lock("SKYHOL.DAT");
        ASSERT_TRUE(lock.held());
        node.visit.console.closeAt(12'000);
        EXPECT_EQ(node.run(), 0);
    }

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

// The node log held by another for good: the shutdown ends the entry block's
// wait as a loss of carrier, and the carrier line's wait in that ending is
// given up instead of holding the node for as long as the lock.
TEST(LockWaits, AShutdownGivesUpAWaitInTheEnding) {
    Node node;
    node.writeStandardFiles();
    node.dir.write("NODE1.LOG", "");
    const OtherNodesLock lock("NODE1.LOG");
    ASSERT_TRUE(lock.held());
    node.visit.console.closeAt(3'000);
    EXPECT_EQ(node.run(), 0);
    EXPECT_EQ(node.dir.read("NODE1.LOG"), "");
    // Virtual time: a wait that was not given up would run for hours.
    EXPECT_LT(node.visit.clock.elapsed(), 60'000);
    EXPECT_TRUE(
        node.console.showed(std::string(18, ' ') + ">>>>   Loss of Carrier has been detected   <<<<"));
}

}  // namespace
}  // namespace sky::session
