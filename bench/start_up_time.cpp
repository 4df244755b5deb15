// How long the door takes from exec to the first byte on the caller's line,
// beyond its one-second wait and beyond what starting any program costs
// (a C++ program that writes one byte, timed the same way): the median of
// several starts, the sysop's view drawn on a terminal.
//   start_up_time <door program> <one-byte program> [starts]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "door_run.hpp"
#include "figures.hpp"

using namespace sky::bench;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from fork to the program's first byte; negative on failure.
double firstByteMs(const std::string& program, const BenchNode& node, ViewTerminal* view) {
    RunAs how;
    if (view != nullptr) {
        how.environment = {view->setting()};
    }
    DoorRun run(program, {"1"}, node.path(), how);
    const std::int64_t first = run.firstByte();
    return first < 0 ? -1.0 : static_cast<double>(first - run.startedAt()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: start_up_time <door program> <one-byte program> [starts]\n");
        return 2;
    }
    const std::string door = std::filesystem::absolute(argv[1]).string();
    const std::string baseline = std::filesystem::absolute(argv[2]).string();
    const int starts = std::max(argc > 3 ? std::atoi(argv[3]) : 7, 1);
    std::vector<double> doorMs;
    std::vector<double> baseMs;
    for (int i = 0; i < starts; ++i) {
        // A caller who has played before: no new file and its pauses.
        const BenchNode node;
        node.write("SKYHOL.DAT", playerRecord(callerName));
        ViewTerminal view;
        baseMs.push_back(firstByteMs(baseline, node, nullptr));
        doorMs.push_back(firstByteMs(door, node, &view));
    }
    if (*std::min_element(doorMs.begin(), doorMs.end()) < 0 ||
        *std::min_element(baseMs.begin(), baseMs.end()) < 0) {
        std::printf("a program gave no first byte\n");
        return 1;
    }
    const double base = median(baseMs);
    const double total = median(doorMs);
    std::printf(
        "exec to first line byte: %.2f ms, of which starting a program %.2f ms and the wait 1000 ms\n", total,
        base);
    return report("start-up beyond the wait and a program's start", total - 1000.0 - base, 2.0, "ms") ? 0 : 1;
}
