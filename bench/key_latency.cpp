// How long the caller waits for the first byte of the door's answer to a key
// at the main menu, his line on a pseudo-terminal, against the floor of the
// same machine: `cat` on a raw pseudo-terminal given the same key after the
// same quiet, timed the same way. The floor, the door headless and the door
// with the sysop's view drawn take turns key by key, so that the machine's
// noise falls on all three alike, and run on one processor, the benchmark on
// another, so that where the scheduler happens to put each cannot favour one.
//   key_latency <door program> [keys each]
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door_run.hpp"
#include "figures.hpp"

using namespace sky::bench;

namespace {

// A caller's pause before each key: long enough for the view to have drawn
// the menu and for the processor to have gone idle.
constexpr auto quiet = std::chrono::milliseconds(40);
// Not a choice at the main menu: the menu is shown again. cat echoes it.
constexpr const char* key = "X";
constexpr const char* catReady = "ready";

struct Subject {
    const char* name;
    const char* shortName;
    DoorRun& run;
    // What ends its answer.
    const char* answered;
    std::vector<double> micros;
};

// The processors for the benchmark and for its subjects: the last two it may
// use, or the one twice.
struct Placement {
    int bench = -1;
    int subjects = -1;
};

Placement choosePlacement() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return {};
    }
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(static_cast<std::size_t>(cpu), &allowed)) {
            cpus.push_back(cpu);
        }
    }
    if (cpus.empty()) {
        return {};
    }
    return {cpus.size() > 1 ? cpus[cpus.size() - 2] : cpus.back(), cpus.back()};
}

// This thread, and what it starts from now on, runs on `cpu` only.
void runOn(int cpu) {
    if (cpu < 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<std::size_t>(cpu), &one);
    sched_setaffinity(0, sizeof one, &one);
}

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * static_cast<std::size_t>(percent) / 100)];
}

// One key after the quiet; false when no whole answer came.
bool sample(Subject& subject) {
    std::this_thread::sleep_for(quiet);
    subject.run.type(key);
    const std::int64_t typed = nowNanos();
    const std::int64_t first = subject.run.firstByte();
    if (first < 0 || !subject.run.waitFor(subject.answered)) {
        return false;
    }
    subject.micros.push_back(static_cast<double>(first - typed) / 1000.0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: key_latency <door program> [keys each]\n");
        return 2;
    }
    const long asked = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 300;
    const int keys = static_cast<int>(std::clamp(asked, 1L, 100'000L));
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const BenchNode node;
    const Placement placement = choosePlacement();
    runOn(placement.bench);
    ViewTerminal view;
    runOn(placement.subjects);
    DoorRun floor("/bin/sh",
                  {"-c", std::string("stty raw -echo -iexten && printf ") + catReady + " && exec cat"},
                  node.path(), {.pseudoTerminal = true});
    DoorRun headless(program, {"1"}, node.path(),
                     {.pseudoTerminal = true, .environment = {"SKYHOL_CONSOLE=none"}});
    DoorRun viewed(program, {"1"}, node.path(), {.pseudoTerminal = true, .environment = {view.setting()}});
    runOn(placement.bench);
    if (!floor.waitFor(catReady)) {
        std::printf("cat did not start on its pseudo-terminal\n");
        return 1;
    }
    for (DoorRun* door : {&headless, &viewed}) {
        if (!door->waitFor(morePrompt)) {
            std::printf("the door did not reach its first screen\n");
            return 1;
        }
        door->type(enterKey);
        if (!door->waitFor(menuPrompt)) {
            std::printf("the door did not reach the main menu\n");
            return 1;
        }
    }
    std::array<Subject, 3> subjects{{
        {"floor: cat on a raw pseudo-terminal", "floor", floor, key, {}},
        {"door, headless", "headless", headless, menuPrompt, {}},
        {"door, view on", "view on", viewed, menuPrompt, {}},
    }};
    for (int i = 0; i < keys; ++i) {
        // Each takes its turn first in a round as often as the others.
        for (std::size_t j = 0; j < subjects.size(); ++j) {
            Subject& subject = subjects[(static_cast<std::size_t>(i) + j) % subjects.size()];
            if (!sample(subject)) {
                std::printf("%s stopped answering after %zu keys\n", subject.name, subject.micros.size());
                return 1;
            }
        }
    }
    headless.type("R");
    viewed.type("R");
    const bool ended = headless.wait() == 0 && viewed.wait() == 0;

    const double floorP50 = percentile(subjects[0].micros, 50) / 1000.0;
    const double floorP99 = percentile(subjects[0].micros, 99) / 1000.0;
    std::printf(
        "key to first response byte, %d keys each after %lld ms of quiet, in turns on processor %d "
        "(the benchmark on %d):\n",
        keys, static_cast<long long>(quiet.count()), placement.subjects, placement.bench);
    std::printf("  %-38s %8s %8s %10s %10s\n", "", "p50 ms", "p99 ms", "p50 above", "p99 above");
    for (const Subject& subject : subjects) {
        const double p50 = percentile(subject.micros, 50) / 1000.0;
        const double p99 = percentile(subject.micros, 99) / 1000.0;
        std::printf("  %-38s %8.3f %8.3f %10.3f %10.3f\n", subject.name, p50, p99, p50 - floorP50,
                    p99 - floorP99);
    }
    bool met = report("key to first response byte, view on (p99)",
                      percentile(subjects[2].micros, 99) / 1000.0, 1.0, "ms");
    for (const Subject& door : {subjects[1], subjects[2]}) {
        const std::string name = std::string("above the floor, ") + door.shortName;
        met =
            report(name + " (p50)", percentile(door.micros, 50) / 1000.0 - floorP50, 0.05, "ms", true) && met;
        met =
            report(name + " (p99)", percentile(door.micros, 99) / 1000.0 - floorP99, 0.1, "ms", true) && met;
    }
    if (!ended) {
        std::printf("the door did not end after R\n");
    }
    return met && ended ? 0 : 1;
}
