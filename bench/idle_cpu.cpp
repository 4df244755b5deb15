// What a node costs while its caller sits at the main menu with the sysop's
// view on a terminal: the share of one core the door uses, and how often it
// wakes, over a stretch that holds a change of the minutes left and ends
// before the menu's one-minute idle limit.
//   idle_cpu <door program> [seconds, at most 55]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "door_run.hpp"
#include "figures.hpp"

using namespace sky::bench;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: idle_cpu <door program> [seconds]\n");
        return 2;
    }
    const int seconds = std::clamp(argc > 2 ? std::atoi(argv[2]) : 50, 1, 55);
    const BenchNode node;
    ViewTerminal view;
    DoorRun door(std::filesystem::absolute(argv[1]).string(), {"1"}, node.path(),
                 {.environment = {view.setting()}});
    if (!door.waitFor(morePrompt)) {
        std::printf("the door did not reach its first screen\n");
        return 1;
    }
    door.type(enterKey);
    if (!door.waitFor(menuPrompt)) {
        std::printf("the door did not reach the main menu\n");
        return 1;
    }
    // The minutes figure changes a whole number of minutes and a second
    // after the start: a key half a minute in, then the stretch holds a
    // change, as a typical idle minute does, and ends before the idle limit.
    std::this_thread::sleep_for(std::chrono::nanoseconds(door.startedAt() + 30'000'000'000 - nowNanos()));
    door.type("X");
    if (!door.waitFor(menuPrompt)) {
        std::printf("the door did not show the main menu again\n");
        return 1;
    }
    // Let the view's last frame of the menu go out first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::int64_t cpuBefore = cpuNanos(door.pid());
    const std::int64_t wakesBefore = voluntarySwitches(door.pid());
    const std::int64_t start = nowNanos();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = static_cast<double>(cpuNanos(door.pid()) - cpuBefore);
    const double wakes = static_cast<double>(voluntarySwitches(door.pid()) - wakesBefore);
    const double wall = static_cast<double>(nowNanos() - start);
    door.type("R");
    const bool ended = door.wait() == 0;
    bool met =
        report("idle at the main menu, view on a terminal (core share)", 100.0 * cpu / wall, 0.005, "%");
    met = report("idle at the main menu: wake-ups a minute", wakes * 60e9 / wall, 2.0, "/min", true) && met;
    if (!ended) {
        std::printf("the door did not end after R\n");
    }
    return met && ended ? 0 : 1;
}
