// A real door kept waiting at start-up for the player file's lock, which the
// test holds: what ends a visit at any other moment ends the wait too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "doubles/node.hpp"
#include "end_to_end/door_process.hpp"

namespace sky::testing {
namespace {

// An exclusive lock of the whole file, of the kind the door takes.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
    }
    ~HeldLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// True once some process holds a lock on `node`'s byte of SKYHOL.LCK: the
// door takes it right before the player file's lock.
bool nodeIsPlaying(const std::string& lockFile, int node) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = node;
    byte.l_len = 1;
    const bool playing = ::fcntl(fd, F_OFD_GETLK, &byte) == 0 && byte.l_type != F_UNLCK;
    ::close(fd);
    return playing;
}

TEST(LockWait, ASignalOrAHangUpEndsAWaitForThePlayerFileLikeALossOfCarrier) {
    const struct {
        const char* name;
        std::function<void(DoorProcess&)> end;
    } cases[] = {
        {"SIGTERM", [](DoorProcess& door) { door.signal(SIGTERM); }},
        {"SIGHUP", [](DoorProcess& door) { door.signal(SIGHUP); }},
        {"hang-up", [](DoorProcess& door) { door.hangUp(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDirectory dir;
        DropFile drop;
        drop.lines[11] = "FOSSIL";  // the caller on standard input and output
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        const std::string players = playerFile({knownCaller()});
        dir.write("SKYHOL.DAT", players);
        const HeldLock lock(dir.path() + "/SKYHOL.DAT");
        ASSERT_TRUE(lock.held());

        DoorProcess door(SKY_DOOR_PROGRAM, {"1"}, dir.path());
        bool waiting = false;
        for (int i = 0; i < 1000 && !waiting; ++i) {
            waiting = nodeIsPlaying(dir.path() + "/SKYHOL.LCK", 1);
            if (!waiting) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_TRUE(waiting);
        c.end(door);
        // Bounded, not timed: the lock is still held, so only the ending ends it.
        EXPECT_EQ(door.wait(std::chrono::seconds(10)), 0);
        EXPECT_EQ(door.output(), "");
        EXPECT_NE(dir.read("NODE1.LOG").find("LOSS OF CARRIER...NODE:1"), std::string::npos);
        EXPECT_EQ(dir.read("INFO.1"), drop.text());
        EXPECT_EQ(dir.read("SKYHOL.DAT"), players);
    }
}

}  // namespace
}  // namespace sky::testing
