// How long the caller waits for the first byte of the door's answer to a key
// at the main menu, his line on a pseudo-terminal, against the floor of the
// same machine: `cat` on a raw pseudo-terminal given the same key after the
// same quiet, timed the same way. The floor, the door headless and the door
// with the sysop's view drawn take turns key by key, so that the machine's
// noise falls on all three alike, each round on the same processor, the one
// idlest of late, so that where the scheduler happens to put each cannot
// favour one.
//   key_latency <door program> [keys each]
#include <sched.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// Idle time of each processor the benchmark may use, in the kernel's ticks.
class IdleProcessors {
public:
    IdleProcessors() : last_(ticks()) {}

    // The one idlest since the last call, the last one while it was about
    // as idle: every subject runs there for a round, so that the scheduler's
    // placement is the same for all three and a processor another program
    // keeps busy is left alone.
    int idlest() {
        const std::vector<std::pair<int, long long>> now = ticks();
        int best = -1;
        long long most = -1;
        long long chosen = -1;
        for (const auto& [cpu, idle] : now) {
            for (const auto& [was, before] : last_) {
                if (was != cpu) {
                    continue;
                }
                if (idle - before > most) {
                    most = idle - before;
                    best = cpu;
                }
                if (cpu == chosen_) {
                    chosen = idle - before;
                }
            }
        }
        last_ = now;
        // A tick of idle time less is noise, not another program.
        if (chosen < 0 || chosen + 1 < most) {
            chosen_ = best;
        }
        return chosen_;
    }

private:
    static std::vector<std::pair<int, long long>> ticks() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
            return {};
        }
        std::vector<std::pair<int, long long>> idle;
        std::ifstream stat("/proc/stat");
        for (std::string line; std::getline(stat, line);) {
            // cpu<n> user nice system idle ...
            std::istringstream fields(line);
            std::string name;
            long long user = 0;
            long long nice = 0;
            long long system = 0;
            long long ticks = 0;
            int cpu = -1;
            if (!(fields >> name >> user >> nice >> system >> ticks) || name.rfind("cpu", 0) != 0 ||
                std::from_chars(name.data() + 3, name.data() + name.size(), cpu).ec != std::errc{}) {
                continue;
            }
            if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(static_cast<std::size_t>(cpu), &allowed)) {
                idle.emplace_back(cpu, ticks);
            }
        }
        return idle;
    }

    std::vector<std::pair<int, long long>> last_;
    int chosen_ = -1;
};

// Moves the process to `cpu` alone; -1 leaves it.
void placeOn(pid_t pid, int cpu) {
    if (cpu < 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<std::size_t>(cpu), &one);
    sched_setaffinity(pid, sizeof one, &one);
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
    ViewTerminal view;
    DoorRun floor("/bin/sh",
                  {"-c", std::string("stty raw -echo -iexten && printf ") + catReady + " && exec cat"},
                  node.path(), {.pseudoTerminal = true});
    DoorRun headless(program, {"1"}, node.path(),
                     {.pseudoTerminal = true, .environment = {"SKYHOL_CONSOLE=none"}});
    DoorRun viewed(program, {"1"}, node.path(), {.pseudoTerminal = true, .environment = {view.setting()}});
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
    IdleProcessors processors;
    std::this_thread::sleep_for(quiet);
    for (int i = 0; i < keys; ++i) {
        const int cpu = processors.idlest();
        for (const Subject& subject : subjects) {
            placeOn(subject.run.pid(), cpu);
        }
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
    std::printf("key to first response byte, %d keys each after %lld ms of quiet, in turns:\n", keys,
                static_cast<long long>(quiet.count()));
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
