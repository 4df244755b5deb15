// Sixteen nodes starting at once against a full player file, each caller
// among its last records: how long until the last of them sends its first
// line byte, beyond the start-up's one-second wait. Once with the searches
// side by side under shared locks, as the door takes them, and once with
// every shared lock made exclusive by a library loaded into the door for
// this run alone, so that they go one after another; the median of several
// runs of each, and their ratio. On local disk, or in the directories
// given: one machine's mount each of one directory on a network file
// system, the nodes shared out among them in turn.
//   start_together <door program> [directory...]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "door_run.hpp"
#include "figures.hpp"
#include "players/player_file.hpp"

using namespace sky::bench;

namespace {

constexpr int nodes = 16;
constexpr int runsEachWay = 5;
// Side by side, sixteen searches take at most half as long as in a row.
constexpr double leastRatio = 2.0;

std::string callerFirstName(int node) {
    return "CALLER" + std::to_string(node);
}

void write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// SKYHOL.DEF, the intro, a drop file a node and a full player file whose
// last records are the nodes' callers.
void prepare(const std::filesystem::path& dir) {
    write(dir / "SKYHOL.DEF", "\r\n\r\nBENCH BBS\r\nJane\r\nDoe\r\nNO\r\nNO\r\n\r\n\r\n10\r\n");
    write(dir / "INTRO1.ANS", "\x1b[2JBENCH\r\n");
    for (int node = 1; node <= nodes; ++node) {
        write(dir / ("INFO." + std::to_string(node)),
              "7\r\n3\r\nNO RIP\r\nFAIRY NO\r\n30\r\nBram\r\n" + callerFirstName(node) +
                  "\r\nDOE\r\n1\r\n38400\r\n38400\r\nFOSSIL\r\nONLINE\r\nNORMAL\r\n");
    }
    std::ofstream out(dir / "SKYHOL.DAT", std::ios::binary);
    for (int i = 1; i <= sky::players::mostRecords - nodes; ++i) {
        out << playerRecord("FILLER " + std::to_string(i));
    }
    for (int node = 1; node <= nodes; ++node) {
        out << playerRecord(callerFirstName(node) + " DOE");
    }
}

// Milliseconds from the first start to the last node's first line byte,
// beyond the wait; negative when a node sent none.
double startTogether(const std::string& door, const std::vector<std::string>& dirs, const RunAs& how) {
    std::vector<std::unique_ptr<DoorRun>> runs;
    for (int node = 1; node <= nodes; ++node) {
        const std::string& dir = dirs[static_cast<std::size_t>(node - 1) % dirs.size()];
        runs.push_back(
            std::make_unique<DoorRun>(door, std::vector<std::string>{std::to_string(node)}, dir, how));
    }
    std::int64_t last = 0;
    for (const auto& run : runs) {
        const std::int64_t first = run->firstByte();
        if (first < 0) {
            return -1.0;
        }
        last = std::max(last, first);
    }
    return static_cast<double>(last - runs.front()->startedAt()) / 1e6 - 1000.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: start_together <door program> [directory...]\n");
        return 2;
    }
    const std::string door = std::filesystem::absolute(argv[1]).string();
    const bool given = argc > 2;
    std::vector<std::string> dirs(argv + 2, argv + argc);
    if (!given) {
        dirs.push_back(
            (std::filesystem::temp_directory_path() / ("skyhol-bench-together-" + std::to_string(::getpid())))
                .string());
        std::filesystem::create_directories(dirs.front());
    }
    prepare(dirs.front());
    const RunAs sideBySide;
    RunAs oneAfterAnother;
    oneAfterAnother.environment = {std::string("LD_PRELOAD=") + SKY_EXCLUSIVE_SEARCHES};
    std::vector<double> shared;
    std::vector<double> exclusive;
    for (int i = 0; i < runsEachWay; ++i) {
        shared.push_back(startTogether(door, dirs, sideBySide));
        exclusive.push_back(startTogether(door, dirs, oneAfterAnother));
    }
    if (!given) {
        std::filesystem::remove_all(dirs.front());
    }
    if (*std::min_element(shared.begin(), shared.end()) < 0 ||
        *std::min_element(exclusive.begin(), exclusive.end()) < 0) {
        std::printf("a node sent no first byte\n");
        return 1;
    }
    const double together = median(shared);
    const double queued = median(exclusive);
    std::printf(
        "%d nodes at once, a full player file of %d records%s%s; the last node's first byte beyond "
        "the wait: %.1f ms with the searches one after another, %.1f ms side by side, %.2f times as fast\n",
        nodes, sky::players::mostRecords, given ? " through " : " on local disk",
        given ? (std::to_string(dirs.size()) + " mounts").c_str() : "", queued, together, queued / together);
    // The goal: side by side, at most a share of the time in a row.
    return report("16 nodes' start-up, searches side by side", together, queued / leastRatio, "ms", true) ? 0
                                                                                                          : 1;
}
