// A board's worth of nodes playing at once on one directory, the three
// programs mixed and some callers on two nodes at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "doubles/text_helpers.hpp"
#include "faults/fault_kit.hpp"

namespace sky::testing::faults {
namespace {

// With 20 visits for each node this makes 32 * 20 = 640 visits, played by 32 threads on one
// directory.
constexpr int nodes = 32;
constexpr int visitsEachNode = 20;
// Fewer callers than nodes: the first nodes' callers play on two at once.
constexpr int callers = 24;

// Nodes count from 1 and callers from 0. Nodes 1 to 24 get callers 0 to 23, and nodes 25 to 32
// wrap around to callers 0 to 7, who then play on two nodes at once.
Caller callerOfNode(int node) {
    return callerNumber((node - 1) % callers);
}

// One thread works on each NodeRun, so its random source and fault need no lock; the main thread
// reads the fault only after the join.
struct NodeRun {
    int node;
    std::mt19937 random;
    std::string fault;
};

void playNode(NodeRun& run, const ScratchDirectory& dir) {
    const Caller caller = callerOfNode(run.node);
    const std::string drop = "INFO." + std::to_string(run.node);
    for (int visit = 0; visit < visitsEachNode; ++visit) {
        // Adding the node to the visit staggers the programs: neighbouring nodes start on
        // different ones, and a node moves on to the next with every visit.
        const Program& program = programs()[static_cast<std::size_t>(run.node + visit) % programs().size()];
        // A journey only once this node's caller has played today.
        const VisitKind kind = visit > 0 && std::uniform_int_distribution<int>(0, 1)(run.random) == 0
                                   ? VisitKind::Journey
                                   : VisitKind::Info;
        dir.write(drop, dropFileFor(caller));
        const Ending ending = runVisit(program, dir.path(), run.node, kind);
        if (ending.status != 0 || !ending.farewell()) {
            run.fault = "node " + std::to_string(run.node) + " visit " + std::to_string(visit) + " of " +
                        program.release + " did not end in order";
            return;
        }
    }
}

TEST(ManyNodes, ThirtyTwoNodesAtOnceKeepEveryRecordMailAndLogLineWhole) {
    const std::uint32_t seed = testSeed();
    const Whole whole = learnWholeFiles();
    ScratchDirectory dir;
    dir.write("SKYHOL.DEF", configurationText());
    dir.write("INTRO1.ANS", "HELLO\r\n");
    NodeFiles files;
    std::vector<NodeRun> runs;
    for (int node = 1; node <= nodes; ++node) {
        files.drops.emplace_back(node, dropFileFor(callerOfNode(node)));
        runs.push_back({node, std::mt19937(seed + static_cast<std::uint32_t>(node)), {}});
    }
    for (int n = 0; n < callers; ++n) {
        files.callers.push_back(callerNumber(n));
    }
    playAtOnce(runs, [&dir](NodeRun& run) { playNode(run, dir); });
    for (const NodeRun& run : runs) {
        ASSERT_EQ(run.fault, "") << seedNote(seed);
    }
    EXPECT_EQ(faultsIn(dir, whole, files), "") << seedNote(seed);

    // Every caller once, and each mail file with exactly his visits' blocks.
    const std::string records = dir.read("SKYHOL.DAT");
    EXPECT_EQ(records.size(), callers * 87U);
    std::map<std::string, std::size_t> visitsOf;
    for (int node = 1; node <= nodes; ++node) {
        visitsOf[callerOfNode(node).account] += visitsEachNode;
        const std::string log = dir.read("NODE" + std::to_string(node) + ".LOG");
        EXPECT_EQ(count(log, " exited SKYHOLLOW IGM on "), std::size_t{visitsEachNode}) << "node " << node;
        EXPECT_EQ(count(log, "     NODE : "), count(log, "     NODE :  " + std::to_string(node) + "\r\n"))
            << "node " << node;
    }
    for (const auto& [account, visits] : visitsOf) {
        EXPECT_EQ(mailBlocks(dir.read("MAIL" + account + ".DAT")).size(), visits) << "account " << account;
    }
}

}  // namespace
}  // namespace sky::testing::faults
