// How long the caller waits for the first byte of the door's answer to a key
// at the main menu, with his line on a pseudo-terminal and the sysop's view
// drawn: the 99th percentile over many keys, each typed after a pause.
//   key_latency <door program> [keys]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "door_run.hpp"
#include "figures.hpp"

using namespace sky::bench;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: key_latency <door program> [keys]\n");
        return 2;
    }
    const int keys = std::max(argc > 2 ? std::atoi(argv[2]) : 200, 1);
    const BenchNode node;
    ViewTerminal view;
    DoorRun door(std::filesystem::absolute(argv[1]).string(), {"1"}, node.path(),
                 {.pseudoTerminal = true, .environment = {view.setting()}});
    if (!door.waitFor(morePrompt)) {
        std::printf("the door did not reach its first screen\n");
        return 1;
    }
    door.type(enterKey);
    std::vector<double> micros;
    for (int i = 0; i < keys && door.waitFor(menuPrompt); ++i) {
        // A caller's pause: the view has drawn the menu by the next key.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // Not a choice: the menu is shown again.
        door.type("X");
        const std::int64_t typed = nowNanos();
        const std::int64_t first = door.firstByte();
        if (first < 0) {
            break;
        }
        micros.push_back(static_cast<double>(first - typed) / 1000.0);
    }
    if (micros.size() != static_cast<std::size_t>(keys)) {
        std::printf("the door stopped answering after %zu keys\n", micros.size());
        return 1;
    }
    door.type("R");
    const bool ended = door.wait() == 0;
    std::sort(micros.begin(), micros.end());
    const double p50 = micros[micros.size() / 2];
    const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    std::printf("key to first response byte over %d keys: median %.0f us, worst %.0f us\n", keys, p50,
                micros.back());
    const bool met = report("key to first response byte, view on (p99)", p99 / 1000.0, 1.0, "ms");
    return met && ended ? 0 : 1;
}
