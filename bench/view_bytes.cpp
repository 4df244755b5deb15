// What the sysop's terminal is sent for each byte the caller is sent, over a
// whole visit of the sysop himself: screens, menus and keys.
//   view_bytes <door program>...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "door_run.hpp"
#include "figures.hpp"

using namespace sky::bench;

namespace {

// The sysop's own visit: the demo node's screens, a run of keys at the main
// menu, both test screens and the colour codes of the SysOp menu.
constexpr int menuKeys = 10;
const char* const sysopOptions = "(1,2,3,4,5) ";

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each prompt the visit waits for and the keys then typed.
bool playVisit(DoorRun& door) {
    const std::pair<const char*, const char*> steps[] = {
        {sysopOptions, "1"}, {morePrompt, enterKey}, {sysopOptions, "2"}, {morePrompt, enterKey},
        {sysopOptions, "3"}, {" ENTER ", enterKey},  {sysopOptions, "5"}, {menuPrompt, "R"},
    };
    if (!door.waitFor(morePrompt)) {
        return false;
    }
    door.type(enterKey);
    for (int i = 0; i < menuKeys; ++i) {
        if (!door.waitFor(menuPrompt)) {
            return false;
        }
        door.type(i % 2 == 0 ? "X" : "Z");
    }
    if (!door.waitFor(menuPrompt)) {
        return false;
    }
    door.type("S");
    for (const auto& [prompt, keys] : steps) {
        if (!door.waitFor(prompt)) {
            return false;
        }
        door.type(keys);
    }
    return door.wait() == 0;
}

// Drawn bytes per caller byte; negative when the visit went wrong.
double visitRatio(const std::string& program) {
    const BenchNode node;
    node.write("INFO.1",
               "7\r\n3\r\nNO RIP\r\nFAIRY NO\r\n30\r\nJane\r\nJANE\r\nDOE\r\n1\r\n38400\r\n38400\r\n"
               "FOSSIL\r\nONLINE\r\nNORMAL\r\n");
    for (const char* screen : {"INTRO1.ANS", "SCREEN1.ANS", "SCREEN2.ANS"}) {
        node.write(screen, fileText(std::filesystem::path(SKY_DEMO_NODE) / screen));
    }
    ViewTerminal view;
    DoorRun door(program, {"1"}, node.path(), {.environment = {view.setting()}});
    if (!playVisit(door)) {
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
