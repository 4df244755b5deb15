// Several nodes on one player file at once: each is a process of its own,
// as on a BBS, released together so that their searches and adds collide;
// in one process, another node's lock held by the test, and what a network
// file system answers when another machine's node creates or removes the
// file at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/endings.hpp"
#include "base/file_calls.hpp"
#include "base/files.hpp"
#include "base/lock_waiter.hpp"
#include "base/texts.hpp"
#include "doubles/node.hpp"
#include "players/player_file.hpp"
#include "players/player_record.hpp"
#include "session/session.hpp"

namespace sky::players {
namespace {

using testing::NodeDirectory;
using testing::TestSession;

// Runs `visit(n)` in `count` processes that start on one signal; true when
// every one of them ended well.
template <typename Visit>
bool runNodesAtOnce(int count, Visit visit) {
    int gate[2];
    if (::pipe(gate) != 0) {
        return false;
    }
    std::vector<pid_t> children;
    for (int n = 0; n < count; ++n) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char go = 0;
            const bool released = ::read(gate[0], &go, 1) == 0;  // the gate closing
            int status = 1;
            if (released) {
                try {
                    visit(n);
                    status = 0;
                } catch (...) {
                }
            }
            ::_exit(status);
        }
        if (pid > 0) {
            children.push_back(pid);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);
    bool allWell = children.size() == static_cast<std::size_t>(count);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const pid_t pid : children) {
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            allWell = false;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            allWell = false;
        }
    }
    return allWell;
}

// One node's visit: found or added at start-up, saved at exit.
void visitAs(const std::string& name, const std::string& handle) {
    TestSession node;
    node.s.callerName = name;
    node.s.dropFile[door_files::DropLine::Account] = "1";
    node.s.dropFile[door_files::DropLine::Handle] = handle;
    findOrAddPlayer(node.s);
    savePlayerRecord(node.s);
}

TEST(SharedPlayerFile, NodesAddingDifferentCallersAtOnceEachGetAWholeRecord) {
    NodeDirectory dir;
    constexpr int nodes = 24;
    ASSERT_TRUE(runNodesAtOnce(
        nodes, [](int n) { visitAs("CALLER " + std::to_string(n), "HANDLE " + std::to_string(n)); }));
    const std::string file = dir.read("SKYHOL.DAT");
    ASSERT_EQ(file.size(), nodes * recordSize);
    std::set<std::string> names;
    for (std::size_t i = 0; i < nodes; ++i) {
        const PlayerRecord record = decode(std::string_view(file).substr(i * recordSize, recordSize));
        const std::string name(trimRight(record.bbsName));
        // Whole: the handle belongs to the same caller as the name.
        EXPECT_EQ("HANDLE " + name.substr(7), trimRight(record.handle)) << i;
        EXPECT_EQ(record.lastPlayed, "01-19-1996");
        EXPECT_EQ(record.reserved5, 0);
        EXPECT_EQ(record.reserved7, 1);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(nodes));
}

TEST(SharedPlayerFile, OneCallerOnManyNodesAtOnceHasOneRecord) {
    NodeDirectory dir;
    dir.write("SKYHOL.DAT", testing::playerFile({testing::knownCaller("ANN")}));
    ASSERT_TRUE(runNodesAtOnce(8, [](int) { visitAs("JOHN SMITH", "Bram"); }));
    EXPECT_EQ(dir.read("SKYHOL.DAT").size(), 2 * recordSize);
}

// The first opens of one file fail as a network file system fails them
// while another machine's node creates or removes it.
class RacingOpens final : public file_calls::OpenCall {
public:
    RacingOpens(std::string name, int error, int failures)
        : name_(std::move(name)), error_(error), failures_(failures) {}
    int open(const std::string& path, int flags, mode_t mode) override {
        if (failures_ > 0 && path.ends_with(name_)) {
            --failures_;
            errno = error_;
            return -1;
        }
        return ::open(path.c_str(), flags, mode);
    }

private:
    std::string name_;
    int error_;
    int failures_;
};

struct Race {
    const char* what;
    int error;
    int trapCode;  // once it persists
};
constexpr Race races[] = {
    {"a stale handle to a file removed", ESTALE, 75},
    {"a file removed between the look and the open", ENOENT, 53},
    {"a file created between the look and the create", EEXIST, 75},
    {"a handle gone bad", EBADFD, 75},
};

TEST(SharedDirectory, AStartUpThatMeetsAnotherMachinesCreateOrDeleteTriesAgain) {
    for (const Race& race : races) {
        for (const char* file : {"SKYHOL.DAT", "SKYHOL.ERR"}) {
            SCOPED_TRACE(std::string(race.what) + " at " + file);
            NodeDirectory dir;
            RacingOpens racing(file, race.error, 3);
            const file_calls::OpenCallScope scope(racing);
            TestSession node;
            node.s.callerName = "JOHN SMITH";
            // Missing, so the file check makes and deletes it, and tells
            // the error log so.
            EXPECT_NO_THROW(findOrAddPlayer(node.s));
            EXPECT_EQ(node.s.playerRecordNumber, 1);
            EXPECT_EQ(dir.read("SKYHOL.DAT").size(), recordSize);
            EXPECT_NE(dir.read("SKYHOL.ERR").find("SKYHOL.DAT <<----- NOT FOUND"), std::string::npos);
        }
    }
}

TEST(SharedDirectory, ARaceThatPersistsReachesTheErrorTrap) {
    for (const Race& race : races) {
        SCOPED_TRACE(race.what);
        NodeDirectory dir;
        dir.write("SKYHOL.DAT", testing::playerFile({testing::knownCaller()}));
        RacingOpens racing("SKYHOL.DAT", race.error, 1000);
        const file_calls::OpenCallScope scope(racing);
        TestSession node;
        node.s.callerName = "JOHN SMITH";
        try {
            findOrAddPlayer(node.s);
            ADD_FAILURE() << "the search went on";
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.code, race.trapCode);
            EXPECT_EQ(error.cause, race.error);
        }
    }
}

// Runs `meanwhile` the first time the door is kept waiting for a lock, and
// stops a wait that goes on.
class Meanwhile final : public LockWaiter {
public:
    explicit Meanwhile(std::function<void()> act) : act_(std::move(act)) {}
    void pause(std::string_view, std::uint64_t) override {
        if (++refusals == 1) {
            act_();
        } else if (refusals > 200) {
            throw std::runtime_error("kept waiting for the lock");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int refusals = 0;

private:
    std::function<void()> act_;
};

TEST(SharedPlayerFile, ASearchGoesOnWhileAnotherNodeSearches) {
    NodeDirectory dir;
    dir.write("SKYHOL.DAT", testing::playerFile({testing::knownCaller("ANN"), testing::knownCaller()}));
    const LockedFile otherNode("SKYHOL.DAT", FileLock::Shared);
    Meanwhile waiter([] {});
    const LockWaiterScope scope(waiter);
    TestSession node;
    node.s.callerName = "JOHN SMITH";
    findOrAddPlayer(node.s);
    EXPECT_EQ(waiter.refusals, 0);
    EXPECT_EQ(node.s.playerRecordNumber, 2);
}

TEST(SharedPlayerFile, ANewCallerWaitsForTheSearchesThenLooksAgainBeforeHeAppends) {
    using testing::knownCaller;
    struct Case {
        const char* what;
        std::function<void()> otherNode;  // what another node did while this one waited
        std::int16_t found;
        bool added;
    };
    const Case cases[] = {
        {"appended the caller",
         [] {
             LockedFile file("SKYHOL.DAT");
             const auto bytes = encode(knownCaller());
             file.writeAt(file.length(), std::string_view(bytes.data(), bytes.size()));
             file.close();
         },
         2, false},
        {"rewrote the file with the caller first, as the sysop's tool does",
         [] {
             replaceFile("SKYHOL.DAT", testing::playerFile({knownCaller(), knownCaller("ANN")}));
         },
         1, false},
        {"nothing", [] {}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeDirectory dir;
        dir.write("SKYHOL.DAT", testing::playerFile({knownCaller("ANN")}));
        auto searching = std::make_unique<LockedFile>("SKYHOL.DAT", FileLock::Shared);
        Meanwhile waiter([&] {
            searching.reset();
            c.otherNode();
        });
        const LockWaiterScope scope(waiter);
        TestSession node;
        node.s.callerName = "JOHN SMITH";
        node.s.dropFile[door_files::DropLine::Account] = "7";
        node.s.dropFile[door_files::DropLine::Handle] = "Bram";
        findOrAddPlayer(node.s);
        EXPECT_EQ(waiter.refusals, 1);
        EXPECT_EQ(node.s.playerRecordNumber, c.found);
        EXPECT_EQ(dir.read("SKYHOL.DAT").size(), 2 * recordSize) << "one record for each caller";
        EXPECT_EQ(node.s.playState == PlayState::NewPlayer, c.added);
    }
}

}  // namespace
}  // namespace sky::players
