// What the sysop's terminal is sent for each byte the caller is sent, over a
// whole visit: the intro, a run of keys at the main menu, the farewell.
//   view_bytes <door program>...
#include <cstdio>
#include <filesystem>
#include <string>

#include "door_run.hpp"
#include "figures.hpp"

using namespace sky::bench;

namespace {

constexpr int menuKeys = 20;

// Drawn bytes per caller byte; negative when the visit went wrong.
double visitRatio(const std::string& program) {
    const BenchNode node;
    ViewTerminal view;
    DoorRun door(program, {"1"}, node.path(), {.environment = {view.setting()}});
    if (!door.waitFor(morePrompt)) {
        return -1.0;
    }
    door.type(" ");
    for (int i = 0; i < menuKeys; ++i) {
        if (!door.waitFor(menuPrompt)) {
            return -1.0;
        }
        door.type(i % 2 == 0 ? "X" : "Z");
    }
    if (!door.waitFor(menuPrompt)) {
        return -1.0;
    }
    door.type("R");
    if (door.wait() != 0) {
        return -1.0;
    }
    const double drawn = static_cast<double>(view.drawn());
    const double sent = static_cast<double>(door.received());
    std::printf("%s: %.0f bytes drawn for the sysop, %.0f sent to the caller\n",
                std::filesystem::path(program).filename().c_str(), drawn, sent);
    return drawn / sent;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: view_bytes <door program>...\n");
        return 2;
    }
    bool met = true;
    for (int i = 1; i < argc; ++i) {
        const std::string program = std::filesystem::absolute(argv[i]).string();
        const double ratio = visitRatio(program);
        if (ratio < 0) {
            std::printf("%s: the visit did not run to its end\n", program.c_str());
            met = false;
            continue;
        }
        met = report("bytes drawn per caller byte, whole visit of " +
                         std::filesystem::path(program).filename().string(),
                     ratio, 1.5, "") &&
              met;
    }
    return met ? 0 : 1;
}
