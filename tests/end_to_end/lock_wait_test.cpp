// A real door kept waiting at start-up for the player file's lock, which the
// test holds: what ends a visit at any other moment ends the wait too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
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

// Waits, bounded, until the door holds node 1's byte of SKYHOL.LCK in `dir`.
bool untilPlaying(const std::string& dir, std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!nodeIsPlaying(dir + "/SKYHOL.LCK", 1)) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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
        ASSERT_TRUE(untilPlaying(dir.path(), std::chrono::seconds(10)));
        c.end(door);
        // Bounded, not timed: the lock is still held, so only the ending ends it.
        EXPECT_EQ(door.wait(std::chrono::seconds(10)), 0);
        EXPECT_EQ(door.output(), "");
        EXPECT_NE(dir.read("NODE1.LOG").find("LOSS OF CARRIER...NODE:1"), std::string::npos);
        EXPECT_EQ(dir.read("INFO.1"), drop.text());
        EXPECT_EQ(dir.read("SKYHOL.DAT"), players);
    }
}

// Two waits at start-up that nothing else ends: with debug on, the search's
// listing on the sysop's screen, a second a record (here 200 of them), before
// the caller's line is open; and the node log's lock, held by another
// process, after it is. A signal or a hang-up ends either as a loss of
// carrier with nothing written back, its line naming the caller wherever
// the node log can take it.
TEST(LockWait, ASignalOrAHangUpEndsTheDebugSearchAndTheWaitForTheNodeLog) {
    const struct {
        const char* name;
        bool debugSearch;  // else the node log's lock
        int signal;        // 0: the caller hangs up
    } cases[] = {
        {"the debug search, SIGTERM", true, SIGTERM},
        {"the debug search, hang-up", true, 0},
        {"the node log's lock, SIGTERM", false, SIGTERM},
        {"the node log's lock, hang-up", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDirectory dir;
        DropFile drop;
        drop.lines[11] = "FOSSIL";
        dir.write("INFO.1", drop.text());
        Configuration def;
        std::string players;
        if (c.debugSearch) {
            def.lines[6] = "YES";
            for (int i = 0; i < 200; ++i) {
                players += playerFile({knownCaller("OTHER CALLER " + std::to_string(i))});
            }
        }
        players += playerFile({knownCaller()});
        dir.write("SKYHOL.DEF", def.text());
        dir.write("SKYHOL.DAT", players);
        dir.write("NODE1.LOG", "");
        std::optional<HeldLock> lock;
        if (!c.debugSearch) {
            lock.emplace(dir.path() + "/NODE1.LOG");
            ASSERT_TRUE(lock->held());
        }

        DoorProcess door(SKY_DOOR_PROGRAM, {"1"}, dir.path());
        // Past the debug listings of SKYHOL.DEF and INFO.1, some seconds.
        ASSERT_TRUE(untilPlaying(dir.path(), std::chrono::seconds(30)));
        if (c.signal != 0) {
            door.signal(c.signal);
        } else {
            door.hangUp();
        }
        // Bounded, not timed: the listing and the lock last far longer.
        EXPECT_EQ(door.wait(std::chrono::seconds(10)), 0);
        EXPECT_EQ(door.output(), "");
        const std::string log = dir.read("NODE1.LOG");
        if (c.debugSearch) {
            EXPECT_TRUE(log.starts_with("LOSS OF CARRIER...NODE:1 -> User : JOHN SMITH / ")) << log;
            EXPECT_EQ(log.find(" entered SKYHOLLOW IGM"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        EXPECT_EQ(dir.read("INFO.1"), drop.text());
        EXPECT_EQ(dir.read("SKYHOL.DAT"), players);
    }
}

}  // namespace
}  // namespace sky::testing
