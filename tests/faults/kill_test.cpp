// A node's power cut or a killed door at any moment of a visit: every file
// stays whole, and nothing that grows is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "faults/fault_kit.hpp"

namespace sky::testing::faults {
namespace {

// Lanes of visits run side by side, each on a directory of its own, since a
// visit spends most of its second waiting.
constexpr int lanesEachProgram = 6;
constexpr int killsEachLane = 12;

struct Lane {
    const Program* program;
    std::uint32_t seed;
    int kills = 0;
    std::string fault;
};

// When to kill: after a random step, at once or a little later, and most
// often in the few milliseconds after the caller leaves, when the door writes.
struct KillPoint {
    int afterStep;
    useconds_t delay;
};

KillPoint drawKillPoint(std::mt19937& random, int steps) {
    const int last = steps - 1;
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
        return {last, std::uniform_int_distribution<useconds_t>(0, 4000)(random)};
    }
    const int step = std::uniform_int_distribution<int>(-1, last)(random);
    const bool late = std::uniform_int_distribution<int>(0, 2)(random) == 0;
    return {step, std::uniform_int_distribution<useconds_t>(0, late ? 1200000 : 2000)(random)};
}

void runLane(Lane& lane) {
    std::mt19937 random(lane.seed);
    ScratchDirectory dir;
    const Caller caller = callerNumber(static_cast<int>(lane.seed % 90));
    prepareNode(dir, 1, caller);
    const NodeFiles files{{caller}, {{1, dropFileFor(caller)}}};
    // The caller plays once undisturbed, so later journeys meet the daily gate.
    if (runVisit(*lane.program, dir.path(), 1, VisitKind::Info).status != 0) {
        lane.fault = "the first visit failed";
        return;
    }
    const Whole& whole = wholeFilesOf(*lane.program);
    for (int round = 0; lane.kills < killsEachLane && round < 3 * killsEachLane; ++round) {
        const VisitKind kind =
            std::uniform_int_distribution<int>(0, 1)(random) == 0 ? VisitKind::Info : VisitKind::Journey;
        const KillPoint kill = drawKillPoint(random, static_cast<int>(stepsOf(kind).size()));
        dir.write("INFO.1", dropFileFor(caller));  // as the host does before each start
        const Ending ending =
            runVisit(*lane.program, dir.path(), 1, kind, [&kill](int step, DoorProcess& door) {
                if (step != kill.afterStep) {
                    return true;
                }
                ::usleep(kill.delay);
                door.signal(SIGKILL);
                return false;
            });
        const std::string where = std::string(lane.program->release) + " round " + std::to_string(round) +
                                  ", killed " + std::to_string(kill.delay) + " us after step " +
                                  std::to_string(kill.afterStep);
        if (ending.status == 128 + SIGKILL) {
            ++lane.kills;
        } else if (ending.status != 0) {
            lane.fault = where + ": the door ended with " + std::to_string(ending.status);
            return;
        }
        if (const std::string fault = faultsIn(dir, whole, files); !fault.empty()) {
            lane.fault = where + ": " + fault;
            return;
        }
    }
    // The next visit after the last kill takes over whatever it left.
    dir.write("INFO.1", dropFileFor(caller));
    const Ending after = runVisit(*lane.program, dir.path(), 1, VisitKind::Journey);
    if (after.status != 0 || !after.farewell()) {
        lane.fault = std::string(lane.program->release) + ": the visit after the kills failed";
    } else if (const std::string fault = faultsIn(dir, whole, files); !fault.empty()) {
        lane.fault = std::string(lane.program->release) + " after the kills: " + fault;
    }
}

TEST(Kill, AtAnyMomentOfAVisitEveryFileStaysWholeAndNothingGrows) {
    const std::uint32_t seed = testSeed();
    learnWholeFiles();  // before the lanes need it
    std::vector<Lane> lanes;
    for (const Program& program : programs()) {
        for (int i = 0; i < lanesEachProgram; ++i) {
            lanes.push_back({&program, seed + static_cast<std::uint32_t>(lanes.size())});
        }
    }
    std::vector<std::thread> running;
    for (Lane& lane : lanes) {
        running.emplace_back([&lane] { runLane(lane); });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    int kills = 0;
    for (const Lane& lane : lanes) {
        EXPECT_EQ(lane.fault, "") << seedNote(seed);
        kills += lane.kills;
    }
    EXPECT_GE(kills, 200) << seedNote(seed);
}

}  // namespace
}  // namespace sky::testing::faults
