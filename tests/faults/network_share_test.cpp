// Two machines' nodes on one GlusterFS volume, each machine through a mount
// of its own with the sysop's guide's settings: eight nodes a machine start
// at once on a fresh directory, share callers and are killed while they
// leave. Every file stays whole, each caller has one record, every save is
// there, and no scratch copy outlives its node's next visit; then the file
// check's make and delete of a missing file, on both mounts at once, never
// fails on the other machine's. Needs root, FUSE and GlusterFS
// (scripts/install-deps.sh installs it); elsewhere it skips with the
// reason, and fails under CI.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/private_mounts.hpp"
#include "faults/fault_kit.hpp"
#include "players/player_record.hpp"

namespace sky::testing::faults {
namespace {

constexpr int machines = 2;
constexpr int nodesEachMachine = 8;
constexpr int visitsEachNode = 6;
// Fewer callers than nodes: some play on both machines at once.
constexpr int callers = 12;

const std::vector<std::string> tools{"unshare", "glusterd", "gluster", "glusterfs", "mount.glusterfs", "ip"};

// A tool's full path, or empty.
std::string toolPath(const std::string& name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        if (const std::string path = std::string(dir) + "/" + name; ::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::string failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// What this machine lacks for a volume, or empty.
std::string volumeRefused() {
    if (::geteuid() != 0) {
        return "needs root, for glusterd, FUSE mounts and namespaces";
    }
    for (const std::string& tool : tools) {
        if (toolPath(tool).empty()) {
            return "missing: " + tool + " (scripts/install-deps.sh tests installs GlusterFS)";
        }
    }
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        return failed("FUSE: opening /dev/fuse");
    }
    ::close(fuse);
    return {};
}

// This process's mounts made private, and `dir` a small disk of its own
// whose mounts are shared with the volume's namespace, so that the
// volume's two mounts under it show here and nowhere else.
std::string shareMountsUnder(const std::string& dir) {
    if (std::string refused = enterPrivateMounts(); !refused.empty()) {
        return refused;
    }
    if (::mount("skyhol-test", dir.c_str(), "tmpfs", 0, "size=64m") != 0) {
        return failed("mounting a tmpfs on " + dir);
    }
    if (::mount(nullptr, dir.c_str(), nullptr, MS_SHARED, nullptr) != 0) {
        return failed("sharing the mounts under " + dir);
    }
    return {};
}

// The tmpfs taken off again, so that the scratch directory can go.
struct Unmount {
    std::string dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
};

// gluster_volume.sh in namespaces of its own. Its standard input is this
// process's pipe: when the test ends, or dies, the script unmounts and
// stops, and every process it started goes with it.
class Volume {
public:
    explicit Volume(const std::string& dir) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> words{
            toolPath("unshare"), "--net",         "--pid",     "--fork",           "--kill-child",
            "--mount-proc",      "--propagation", "unchanged", SKY_GLUSTER_VOLUME, dir};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(out[1], STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toScript_ = in[1];
        fromScript_ = out[0];
    }

    ~Volume() {
        if (toScript_ >= 0) {
            ::close(toScript_);
        }
        if (pid_ > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    ::kill(pid_, SIGKILL);  // unshare, which takes the namespace along
                    ::waitpid(pid_, nullptr, 0);
                    break;
                }
                ::usleep(50000);
            }
        }
        if (fromScript_ >= 0) {
            ::close(fromScript_);
        }
    }
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    // Empty once both mounts are up, else what the script said.
    std::string ready() {
        std::size_t from = 0;
        if (pid_ > 0 && waitForAny(fromScript_, output_, {"ready\n"}, from, std::chrono::seconds(90)) == 0) {
            return {};
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);  // a set-up that hangs goes, its namespaces with it
        }
        return "no GlusterFS volume here: " +
               (output_.empty() ? std::string("the script said nothing") : output_);
    }

private:
    pid_t pid_ = -1;
    int toScript_ = -1;
    int fromScript_ = -1;
    std::string output_;
};

// Skips the test, or fails it under CI, when the machine cannot have a volume.
#define SKY_NEEDS_VOLUME(what)                                \
    do {                                                      \
        if (const std::string why_ = (what); !why_.empty()) { \
            if (inContinuousIntegration()) {                  \
                FAIL() << why_;                               \
            }                                                 \
            GTEST_SKIP() << why_;                             \
        }                                                     \
    } while (false)

Caller callerOfNode(int node) {
    return callerNumber((node - 1) % callers);
}

struct NodeRun {
    int node;
    const Folder* machine;
    std::mt19937 random;
    int orderly = 0;
    int killed = 0;
    std::string fault;
};

// Every node starts each visit with all the others, the first on a
// directory with no player file yet: their start-ups meet as they can.
using Rounds = std::barrier<>;

void playVisits(NodeRun& run, Rounds& rounds) {
    const Caller caller = callerOfNode(run.node);
    const std::string drop = "INFO." + std::to_string(run.node);
    for (int visit = 0; visit < visitsEachNode; ++visit) {
        const Program& program = programs()[static_cast<std::size_t>(run.node + visit) % programs().size()];
        // Every record is made today, so a journey meets the daily gate.
        const VisitKind kind = visit > 0 && std::uniform_int_distribution<int>(0, 1)(run.random) == 0
                                   ? VisitKind::Journey
                                   : VisitKind::Info;
        // Killed a moment after the caller leaves, while the door writes;
        // never in the last visit, which must find and clear what the kills
        // left.
        const bool kill =
            visit + 1 < visitsEachNode && std::uniform_int_distribution<int>(0, 1)(run.random) == 0;
        const auto delay = std::uniform_int_distribution<useconds_t>(0, 6000)(run.random);
        const int last = static_cast<int>(stepsOf(kind).size()) - 1;
        run.machine->write(drop, dropFileFor(caller));
        rounds.arrive_and_wait();
        const Ending ending =
            runVisit(program, run.machine->path(), run.node, kind, [&](int step, DoorProcess& door) {
                if (!kill || step != last) {
                    return true;
                }
                ::usleep(delay);
                door.signal(SIGKILL);
                return false;
            });
        const std::string where =
            "node " + std::to_string(run.node) + " visit " + std::to_string(visit) + " of " + program.release;
        if (ending.trapped()) {
            run.fault = where + " ended in the error trap:\n" + ending.output;
            return;
        }
        if (kill && ending.status == 128 + SIGKILL) {
            ++run.killed;
        } else if (ending.status == 0 && ending.farewell()) {
            ++run.orderly;
        } else {
            run.fault = where + " did not end in order (status " + std::to_string(ending.status) + ")";
            return;
        }
    }
}

void playNode(NodeRun& run, Rounds& rounds) {
    playVisits(run, rounds);
    rounds.arrive_and_drop();  // a node stopped by a fault keeps no one waiting
}

// Nodes of both machines looking at a file no one has, again and again, as
// each start-up looks at a screen the sysop left out: the file check makes
// it and deletes it again, and meets the other machine's make and delete.
// Empty when no look failed, else the first failure's cause.
std::string failedLooks(const Folder (&mounts)[machines]) {
    constexpr int lookersEachMachine = 4;
    constexpr int looks = 300;
    std::vector<pid_t> lookers;
    for (const Folder& machine : mounts) {
        for (int i = 0; i < lookersEachMachine; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                const std::string path = machine.at("SCREEN9.ANS");
                for (int look = 0; look < looks; ++look) {
                    try {
                        if (openAndMeasure(path) == 0) {
                            removeIfEmpty(path);
                        }
                    } catch (const ProgramError& error) {
                        ::_exit(error.cause > 0 && error.cause < 256 ? error.cause : 255);
                    }
                }
                ::_exit(0);
            }
            lookers.push_back(pid);
        }
    }
    std::string failures;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const pid_t pid : lookers) {
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            ::usleep(20000);
        }
        if (!WIFEXITED(status)) {
            failures += "a looker did not end in time; ";
        } else if (WEXITSTATUS(status) != 0) {
            failures += std::string("a look failed: ") + std::strerror(WEXITSTATUS(status)) + "; ";
        }
    }
    return failures;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

TEST(NetworkShare, TwoMachinesOnOneGlusterVolumeKeepEveryFileWholeAndEachCallerOnce) {
    SKY_NEEDS_VOLUME(volumeRefused());
    const std::uint32_t seed = testSeed();
    const Whole whole = learnWholeFiles();
    const ScratchDirectory work;
    SKY_NEEDS_VOLUME(shareMountsUnder(work.path()));
    const Unmount unmount{work.path()};
    Volume volume(work.path());
    SKY_NEEDS_VOLUME(volume.ready());
    const Folder mounts[machines] = {Folder(work.at("a")), Folder(work.at("b"))};
    mounts[0].write("SKYHOL.DEF", configurationText());
    mounts[0].write("INTRO1.ANS", "HELLO\r\n");

    // A node range a machine.
    std::vector<NodeRun> runs;
    NodeFiles files;
    for (int node = 1; node <= machines * nodesEachMachine; ++node) {
        runs.push_back({node, &mounts[(node - 1) / nodesEachMachine],
                        std::mt19937(seed + static_cast<std::uint32_t>(node))});
        files.drops.emplace_back(node, dropFileFor(callerOfNode(node)));
    }
    for (int n = 0; n < callers; ++n) {
        files.callers.push_back(callerNumber(n));
    }
    Rounds rounds(static_cast<std::ptrdiff_t>(runs.size()));
    playAtOnce(runs, [&rounds](NodeRun& run) { playNode(run, rounds); });
    for (const NodeRun& run : runs) {
        ASSERT_EQ(run.fault, "") << seedNote(seed);
    }

    // Each machine sees the same whole files.
    for (const Folder& machine : mounts) {
        EXPECT_EQ(faultsIn(machine, whole, files), "") << machine.path() << seedNote(seed);
        for (const std::string& name : machine.names()) {
            EXPECT_FALSE(name.starts_with("INFO.") && name.ends_with(".tmp"))
                << name << " outlived its node's next visit" << seedNote(seed);
        }
    }
    // Each caller once (a second record is a fault above), each saved today,
    // and each mail file with every orderly visit's block.
    const std::string records = mounts[1].read("SKYHOL.DAT");
    ASSERT_EQ(records.size(), callers * players::recordSize) << seedNote(seed);
    for (std::size_t at = 0; at < records.size(); at += players::recordSize) {
        EXPECT_EQ(players::decode(std::string_view(records).substr(at, players::recordSize)).lastPlayed,
                  today())
            << "record " << at / players::recordSize + 1 << seedNote(seed);
    }
    std::map<std::string, std::pair<int, int>> visitsOf;  // orderly, killed
    for (const NodeRun& run : runs) {
        auto& [orderly, killed] = visitsOf[callerOfNode(run.node).account];
        orderly += run.orderly;
        killed += run.killed;
    }
    int kills = 0;
    for (const auto& [account, visits] : visitsOf) {
        const auto blocks = static_cast<int>(mailBlocks(mounts[0].read("MAIL" + account + ".DAT")).size());
        EXPECT_GE(blocks, visits.first) << "account " << account << seedNote(seed);
        EXPECT_LE(blocks, visits.first + visits.second) << "account " << account << seedNote(seed);
        kills += visits.second;
    }
    EXPECT_GT(kills, 0) << seedNote(seed);

    EXPECT_EQ(failedLooks(mounts), "");
    const std::vector<std::string> left = mounts[0].names();
    EXPECT_EQ(std::find(left.begin(), left.end(), "SCREEN9.ANS"), left.end())
        << "the looks left a file behind";
}

}  // namespace
}  // namespace sky::testing::faults
