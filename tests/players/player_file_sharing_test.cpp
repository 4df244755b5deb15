// Several nodes on one player file at once: each is a process of its own,
// as on a BBS, released together so that their searches and adds collide.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace sky::players
